/*
 * Turns SDL's queued events into router input and loop flags. Poll and Wait both feed Handle,
 * which pushes keys, mouse and touch to the router, opens or closes controllers, and sets flags in
 * the caller's PumpResult. Positions reach the router in drawable pixels with y up. The stick and
 * the screen size are not taken from events: Poll samples them after draining the queue.
 */
#include "platform/sdl/EventPump.h"

#include <SDL.h>

namespace plat {

EventPump::EventPump(Window& window, InputRouter& router, Controllers& controllers)
    : window_(window), router_(router), controllers_(controllers) {
    // No controller support is no error: the game is played by touch, mouse and keyboard.
    controllersUp_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // SDL_NumJoysticks also counts plain joysticks; Open skips those.
    if (controllersUp_)
        for (int i = 0; i < SDL_NumJoysticks(); i++) controllers_.Open(i);
}

// The handles must be closed while the subsystem is still up. It is shut down only if the
// constructor's start succeeded, which keeps SDL's init count balanced.
EventPump::~EventPump() {
    controllers_.CloseAll();
    if (controllersUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// With an 800x600 window and 1600x1200 pixels, (100, 50) becomes (200, 1100). A zero-sized window
// scales by 1 instead of dividing by zero.
eng::Vec2 EventPump::ToPixels(float x, float y) const {
    const eng::Vec2 win = window_.windowSize(), px = window_.drawableSize();
    const float sx = win.x > 0 ? px.x / win.x : 1, sy = win.y > 0 ? px.y / win.y : 1;
    return {x * sx, px.y - y * sy};
}

PumpResult EventPump::Poll() {
    PumpResult r;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, r);
    float x, y;
    controllers_.LeftStick(x, y);
    router_.SetStick({x, y});
    router_.SetScreenSize(window_.drawableSize());
    return r;
}

// Further events stay queued, and the stick and screen size are not refreshed until the next Poll;
// a timeout returns with no flag set.
PumpResult EventPump::Wait(int ms) {
    PumpResult r;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) Handle(e, r);
    return r;
}

void EventPump::Handle(const SDL_Event& e, PumpResult& r) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: r.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            r.background = true;
            router_.ReleaseAll();
            break;
        case SDL_APP_DIDENTERFOREGROUND: r.foreground = true; break;
        case SDL_WINDOWEVENT:
            // Events of a window closed earlier in this process can still be queued.
            if (e.window.windowID != SDL_GetWindowID(window_.handle())) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    r.focusLost = true;
                    router_.ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    r.hidden = true;
                    router_.ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: r.focusGained = true; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED: r.shown = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key counts as one press, without the system's auto-repeat.
            if (e.key.repeat) break;
            router_.Push({InputEvent::Kind::Key, SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN, 0, 0, {}});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches; the finger cases below handle those, so
            // taking both would count a touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            router_.Push({InputEvent::Kind::MouseButton, {}, e.type == SDL_MOUSEBUTTONDOWN, b, 0,
                          ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            router_.Push({InputEvent::Kind::MouseMove, {}, false, 0, 0,
                          ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const eng::Vec2 px = window_.drawableSize();
            // (0.25, 0.25) on 1600x1200 pixels gives (400, 900).
            const eng::Vec2 p{e.tfinger.x * px.x, (1 - e.tfinger.y) * px.y};
            const auto kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::FingerDown
                              : e.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp : InputEvent::Kind::FingerMove;
            router_.Push({kind, {}, false, 0, static_cast<int64_t>(e.tfinger.fingerId), p});
            break;
        }
        // `which` is a device index when a controller is added but an instance id when one is
        // removed, matching what Open and Close take.
        case SDL_CONTROLLERDEVICEADDED: controllers_.Open(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: controllers_.Close(e.cdevice.which); break;
        default: break;
    }
}

}  // namespace plat
