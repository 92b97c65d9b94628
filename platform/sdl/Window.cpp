#include "platform/sdl/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/gl/GL.h"

namespace plat {

Window::Window(const WindowOptions& o) {
    // Ask for GL ES through EGL where the desktop offers both, so the desktop runs the phone's API.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Touches and mouse are told apart by the router; SDL must not fake one from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A game in a window, not a full-screen one: leave the desktop's compositor running.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw PlatformError(std::string("no display: the window system could not start (") + SDL_GetError() +
                            "); run on a desktop session or under xvfb-run, or pass --headless");
    // With no window system SDL settles for drawing nowhere; that is no display for a player. Asked
    // for by name (SDL_VIDEODRIVER=offscreen), it renders screenshots without any display at all.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw PlatformError("no display: no window system answered (only SDL's '" + driver +
                            "' driver started); run on a desktop session or under xvfb-run, or pass --headless");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw PlatformError("cannot open a window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw PlatformError("no OpenGL ES 3.0 context: " + why +
                            " (install Mesa's GL ES drivers: libgles2 and libgl1-mesa-dri)");
    }
    SDL_GL_MakeCurrent(window_, context_);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::string(version).rfind("OpenGL ES 3", 0) != 0) {
        std::string got = version ? version : "nothing";
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        context_ = nullptr;
        window_ = nullptr;
        throw PlatformError("no OpenGL ES 3.0 context: the driver gave " + got);
    }
    // The game takes no typed text; without this some desktops open an input method for it.
    SDL_StopTextInput();
    // Adaptive vsync first, then plain vsync; the loop's own cap covers drivers that give neither.
    vsync_ = o.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

eng::Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

eng::Vec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

bool Window::visible() const {
    const Uint32 f = SDL_GetWindowFlags(window_);
    return (f & SDL_WINDOW_SHOWN) && !(f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

bool Window::focused() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

std::string Window::description() const {
    auto str = [](GLenum e) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "?");
    };
    return str(GL_VERSION) + " (" + str(GL_RENDERER) + ", " + SDL_GetCurrentVideoDriver() + ")";
}

}  // namespace plat
