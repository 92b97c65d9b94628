// Reads SDL's events: input goes to the router, window and app life-cycle changes come back as
// flags for the loop.
#pragma once
#include "platform/InputRouter.h"
#include "platform/sdl/Controllers.h"
#include "platform/sdl/Window.h"

union SDL_Event;

namespace plat {

struct PumpResult {
    bool quit = false;
    bool focusLost = false, focusGained = false;   // the player went to another window and back
    bool hidden = false, shown = false;            // minimised or hidden, and back
    bool background = false, foreground = false;   // a phone sent the app away, and back
};

class EventPump {
public:
    EventPump(Window& window, InputRouter& router, Controllers& controllers);
    ~EventPump();  // closes the controllers it opened
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;
    // Drains the queue (without waiting).
    PumpResult Poll();
    // Waits up to `ms` for one event and handles it (the paused loop sleeps here).
    PumpResult Wait(int ms);

private:
    void Handle(const SDL_Event& e, PumpResult& r);
    eng::Vec2 ToPixels(float x, float y) const;  // window points, y down -> pixels, y up

    Window& window_;
    InputRouter& router_;
    Controllers& controllers_;
    bool controllersUp_ = false;
};

}  // namespace plat
