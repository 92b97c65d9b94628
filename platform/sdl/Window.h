// The SDL window with its OpenGL ES 3.0 context.
#pragma once
#include <stdexcept>
#include <string>

#include "engine/Math.h"

struct SDL_Window;

namespace plat {

// No display, no GL ES 3 context: what went wrong and what to do about it.
struct PlatformError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Ice Island";
    int width = 540;   // window size in points; portrait like a phone
    int height = 960;
    bool vsync = true;
    bool hidden = false;  // tests draw into a window nobody sees
};

class Window {
public:
    explicit Window(const WindowOptions& o);  // throws PlatformError
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The framebuffer in pixels (larger than the window on high-DPI screens).
    eng::Vec2 drawableSize() const;
    eng::Vec2 windowSize() const;
    void Swap();
    // From the window's own flags (events can be missed or come in odd orders).
    bool visible() const;
    bool focused() const;
    SDL_Window* handle() const { return window_; }
    // What the driver says it is, for logs: "OpenGL ES 3.2 Mesa ... (llvmpipe ...)".
    std::string description() const;
    bool vsync() const { return vsync_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

}  // namespace plat
