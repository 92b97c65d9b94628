// The windowed loop: the SDL window, the renderer, sound, haptics and input around the running
// game. The app calls RunGame with its host; the desktop and the page each define it.
//
// Per frame: window events -> InputRouter; host.Frame(dt) runs the game, whose input step applies
// the router (then the mute key) and whose render step draws the scene; then the picture is
// shown and the loop waits for the frame-rate cap (Application::targetFrameRate, 60 when unset).
// Losing focus, hiding or minimising the window saves at once and pauses until it comes back;
// quitting saves too.
//
// --screenshot FILE writes the picture of the last frame (frame N of --frames N) as a PNG. Runs
// with a screenshot or the render benchmark step fixed 1/60 s frames without waiting, so the
// picture and the figures are the same on every machine.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/Window.h"

namespace eng {
class PlatformHost;
}

namespace plat {

struct LoopOptions {
    WindowOptions window;
    // Called when the game must be on disk now (focus lost, hidden, quitting). Default: waits for
    // the save writer to finish what the game has handed it.
    std::function<void()> saveNow;
    // Frame CPU time and draw-call figures on stdout at the end ($ICE_BENCH_RENDER=1).
    bool benchRender = false;
    bool pauseOnFocusLoss = true;
    // The sound device opens with the second frame: a page's audio cannot start before the player's
    // first touch anyway, and making the effects would hold the first frame back.
    bool soundAfterFirstFrame = false;
};

// Reads $ICE_BENCH_RENDER and $ICE_WINDOW_SIZE ("540x960").
LoopOptions LoopOptionsFromEnvironment();

struct BenchFigures {
    int64_t frames = 0;
    double coldStartMs = 0;     // process start to the first frame on screen
    double windowMs = 0, rendererMs = 0;  // parts of it: the window with its context, shaders and font
    double frameCpuMedianMs = 0, frameCpuP95Ms = 0;      // the game frame including render submission
    double frameTotalMedianMs = 0, frameTotalP95Ms = 0;  // the same until the GL driver finished drawing
    double processCpuPerFrameMs = 0;  // every thread's CPU time over the run, per frame
    int drawCallsMedian = 0, drawCallsMax = 0;
    int64_t trianglesMedian = 0;
    std::string gl;
};

// Where one frame's time went on this thread: the game's own work, gathering what to draw, and
// handing it to GL (in a browser each GL call crosses into JavaScript).
struct FrameSplit {
    double gameMs = 0, collectMs = 0, drawMs = 0;
};

// The loop in steps, for hosts that own the main loop (a browser calls back once per frame).
class WindowedLoop {
public:
    // Opens the window, the renderer, sound and haptics, and hooks into the host's input and
    // render steps. Null, with the reason on stderr, without a display, GL ES 3 context or font.
    static std::unique_ptr<WindowedLoop> Open(eng::PlatformHost& host, const LoopOptions& options);
    // Puts the host's hooks and the headless backends back.
    ~WindowedLoop();
    WindowedLoop(const WindowedLoop&) = delete;
    WindowedLoop& operator=(const WindowedLoop&) = delete;

    enum class Step { Ran, Paused, Done };
    // Reads the window's events and, unless paused, runs and shows one frame. Never sleeps.
    Step RunOne();
    // Sleeps in the event queue for up to `ms` (a paused desktop loop waits here).
    void WaitForEvents(int ms);
    // Waits out the frame-rate cap; at once for fixed-step runs.
    void SleepUntilNextFrame();
    // The split of the last frame RunOne ran.
    const FrameSplit& lastSplit() const;
    // Saves; for the render bench fills LastBenchFigures and prints them. The exit code.
    int Finish();

private:
    WindowedLoop() = default;
    struct State;
    std::unique_ptr<State> s_;
};

// Open, steps until done, Finish: the process exit code (1 when there is no display, GL ES 3
// context or font, or the screenshot cannot be written; the reason is on stderr).
int RunWindowed(eng::PlatformHost& host, const LoopOptions& options);
// The game's window loop on this build: RunWindowed on the desktop, the page's animation frames
// in a browser (platform/web). LoopName() says which.
int RunGame(eng::PlatformHost& host, const LoopOptions& options);
const char* LoopName();

// The figures of the last RunWindowed.
const BenchFigures& LastBenchFigures();

}  // namespace plat
