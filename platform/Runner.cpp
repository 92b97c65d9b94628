/*
 * Drives the game inside an SDL window. Open builds the window, renderer and input pump, then
 * hooks the host so that its Frame call comes back here for input and drawing. RunOne pumps
 * events, decides between done, paused and running, and times and shows one frame; the waiting is
 * left to the caller, which RunWindowed does for the desktop. Finish saves and works out the
 * figures, and the destructor unhooks the host, so the host must outlive the loop. The figures sit
 * in one global that Open clears.
 */
#include "platform/Runner.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "engine/Haptics.h"
#include "engine/PlatformHost.h"
#include "engine/SaveWriter.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "platform/InputRouter.h"
#include "platform/PauseState.h"
#include "platform/gl/GL.h"
#include "platform/gl/GlUtil.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/sdl/Controllers.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlHaptics.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
// Static initialisation runs before main: close enough to the process start for cold-start figures.
const Clock::time_point kProcessStart = Clock::now();

BenchFigures g_figures;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of every thread of the process (the software GL driver draws on its own threads).
double ProcessCpuMs() {
    // User and system time are added, so time the kernel spends for the process counts too.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Nearest rank on a sorted copy. Five values at 0.95 give 0.95 * 4 + 0.5 = 4.3, so index 4, the
// largest; four values at 0.5 give index 2, the upper of the middle pair. The empty case must
// leave first, as size() - 1 would wrap around.
template <class T>
T Percentile(std::vector<T> v, double q) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

void DefaultSave() { eng::SaveWriter::Default().Flush(); }

void SleepUntil(Clock::time_point deadline) {
    // Coarse sleep, then a short spin: SDL_Delay alone overshoots by a millisecond or more.
    for (;;) {
        const double left = Ms(deadline - Clock::now());
        if (left <= 0) return;
        // With 10 ms left this sleeps 8 ms and the loop measures again; from 2 ms down it spins on
        // the clock. The test also keeps the value positive before the unsigned cast.
        if (left > 2) SDL_Delay(static_cast<Uint32>(left - 1.5));
    }
}

}  // namespace

#ifndef __EMSCRIPTEN__
// The page has its own loop (platform/web), driven by the browser's animation frames.
int RunGame(eng::PlatformHost& host, const LoopOptions& options) { return RunWindowed(host, options); }
const char* LoopName() { return "sdl2-gles3"; }
#endif

LoopOptions LoopOptionsFromEnvironment() {
    LoopOptions o;
    // Unset, empty and "0" leave the benchmark off; other text turns it on.
    if (const char* b = std::getenv("ICE_BENCH_RENDER")) o.benchRender = *b && std::string(b) != "0";
    if (const char* s = std::getenv("ICE_WINDOW_SIZE")) {
        int w = 0, h = 0;
        // Both numbers must parse and be positive, otherwise the window options keep their
        // defaults.
        if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            o.window.width = w;
            o.window.height = h;
        } else {
            std::cerr << "ice-island: ICE_WINDOW_SIZE=\"" << s << "\" is not WIDTHxHEIGHT; using 540x960\n";
        }
    }
    return o;
}

const BenchFigures& LastBenchFigures() { return g_figures; }

// Both host hooks hold a raw pointer to this object, so it must stay at one address while they are
// installed. Members are destroyed in reverse order: the renderer goes before the window that it
// draws into.
struct WindowedLoop::State {
    eng::PlatformHost& host;
    LoopOptions options;
    std::function<void()> saveNow;
    bool fixedStep;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    Controllers controllers;
    InputRouter router;
    std::unique_ptr<EventPump> pump;
    SceneCollector collector;
    RenderFrame frame;
    eng::Vec2 screen{0, 0};
    std::function<void()> previousRender;
    bool hooked = false, backendsInstalled = false;

    // Filled for the render benchmark alone; in other runs they stay empty and Finish reports
    // zeros for them.
    std::vector<double> cpu, total;
    std::vector<int> draws;
    std::vector<int64_t> tris;
    int exitCode = 0;
    // The first is the start of the previous frame, from which dt is measured; the second is the
    // deadline SleepUntilNextFrame moves along.
    Clock::time_point last, nextFrame;
    int64_t drawn = 0;
    double cpuAtStart = 0;
    bool done = false;
    bool resumed = false;  // the next frame follows a pause
    FrameSplit split;

    // Without a device SetBackend is not called, so the backend already in place stays.
    void OpenSound() {
        std::string why;
        if (auto sound = SdlSoundBackend::Open(why)) eng::Sound::SetBackend(std::move(sound));
        else std::cerr << "ice-island: no sound device (" << why << "); playing without sound\n";
    }

    PauseState pause;
    bool paused() const { return pause.paused(); }

    State(eng::PlatformHost& h, const LoopOptions& o) : host(h), options(o) {}

    // Each batch of events passes through here, whether polled or waited for, so the pause state
    // misses none. A quit just sets the flag; its save happens in Finish.
    void Note(const PumpResult& r) {
        if (r.quit) done = true;
        if (pause.Note(r, options.pauseOnFocusLoss, window->visible(), window->focused())) saveNow();
    }
};

std::unique_ptr<WindowedLoop> WindowedLoop::Open(eng::PlatformHost& host, const LoopOptions& options) {
    g_figures = {};
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<WindowedLoop> loop(new WindowedLoop);
    loop->s_ = std::make_unique<State>(host, options);
    State& s = *loop->s_;
    s.saveNow = options.saveNow ? options.saveNow : std::function<void()>(DefaultSave);
    s.fixedStep = !host.screenshotPath().empty() || options.benchRender;
    const auto openStart = Clock::now();
    // The renderer needs the GL context that comes with the window, hence the order. If either
    // throws, hooked and backendsInstalled are still false and the destructor leaves the host and
    // the backends alone.
    try {
        s.window = std::make_unique<Window>(options.window);
        g_figures.windowMs = Ms(Clock::now() - openStart);
        s.renderer = std::make_unique<Renderer>(FindUiFont());
        // If both took 200 ms and the window 120, the renderer is given 80.
        g_figures.rendererMs = Ms(Clock::now() - openStart) - g_figures.windowMs;
    } catch (const std::exception& e) {
        std::cerr << "ice-island: " << e.what() << "\n";
        return nullptr;
    }
    g_figures.gl = s.window->description();

    s.pump = std::make_unique<EventPump>(*s.window, s.router, s.controllers);
    eng::Haptics::SetBackend(std::make_unique<SdlHapticsBackend>(s.controllers));
    if (!options.soundAfterFirstFrame) s.OpenSound();
    s.backendsInstalled = true;

    s.screen = s.window->drawableSize();
    // Kept so the destructor can hand the world its own render callback back.
    s.previousRender = host.world().onRender;
    s.hooked = true;
    State* st = &s;
    host.pollInput = [st] {
        st->router.ApplyFrame();
        eng::Sound::HandleMuteKey();
    };
    host.world().onRender = [st] {
        const auto start = Clock::now();
        st->collector.Collect(st->host.world(), st->screen, st->frame);
        const auto collected = Clock::now();
        st->renderer->Draw(st->frame);
        // Added up, not assigned, so RunOne has to zero the split before it calls Frame.
        st->split.collectMs += Ms(collected - start);
        st->split.drawMs += Ms(Clock::now() - collected);
    };
    s.last = s.nextFrame = Clock::now();
    s.cpuAtStart = ProcessCpuMs();
    return loop;
}

WindowedLoop::~WindowedLoop() {
    if (!s_) return;
    if (s_->hooked) {
        s_->host.world().onRender = std::move(s_->previousRender);
        s_->host.pollInput = nullptr;
    }
    // The backends go back to the recorders before the controllers they rumble close.
    if (s_->backendsInstalled) {
        eng::Sound::SetBackend(nullptr);
        eng::Haptics::SetBackend(nullptr);
    }
    s_->pump.reset();
}

WindowedLoop::Step WindowedLoop::RunOne() {
    State& s = *s_;
    if (s.done) return Step::Done;
    s.Note(s.pump->Poll());
    // Checked again because the poll may just have read a quit: no further frame runs after it.
    if (s.done) return Step::Done;
    if (s.paused()) return Step::Paused;

    const auto start = Clock::now();
    float dt = 1.0f / 60.0f;
    if (!s.fixedStep) {
        // The first frame, and the first after a pause, count as one frame, not the time away.
        dt = static_cast<float>(std::chrono::duration<double>(start - s.last).count());
        // A step of zero or less is replaced as well, so the game is handed a positive dt.
        if (s.drawn == 0 || dt <= 0 || s.resumed) dt = 1.0f / 60.0f;
    }
    s.resumed = false;
    s.last = start;
    // A page shows a frame once its callback returns: the sound waits for the second one.
    if (s.drawn == 1 && s.options.soundAfterFirstFrame) s.OpenSound();

    // Read before Frame, since the render hook passes this size to the collector and the
    // screenshot is read back at the same size.
    s.screen = s.window->drawableSize();
    Stats().Reset();
    s.split = {};
    s.host.Frame(dt);
    const auto afterFrame = Clock::now();
    // Drawing happens inside Frame, so its parts are taken off: a 10 ms frame with 2 collecting
    // and 3 drawing leaves 5 for the game.
    s.split.gameMs = Ms(afterFrame - start) - s.split.collectMs - s.split.drawMs;
    // Blocks until GL has finished the commands, so the total includes the drawing; outside the
    // benchmark it would only stall the frame.
    if (s.options.benchRender) glFinish();
    const auto afterFinish = Clock::now();
    // Kept for the render bench alone: a long session would otherwise grow four lists a frame for ever.
    if (s.options.benchRender) {
        s.cpu.push_back(Ms(afterFrame - start));
        s.total.push_back(Ms(afterFinish - start));
        s.draws.push_back(Stats().drawCalls);
        s.tris.push_back(Stats().triangles);
    }

    const bool finished = s.host.Finished();
    if (finished && !s.host.screenshotPath().empty()) {
        // The back buffer is only defined until it is shown: read it first.
        const int w = static_cast<int>(s.screen.x), h = static_cast<int>(s.screen.y);
        if (WritePng(s.host.screenshotPath(), w, h, ReadPixels(w, h))) {
            std::cerr << "ice-island: wrote " << s.host.screenshotPath() << " (" << w << "x" << h << ", frame "
                      << eng::Time::frameCount() << ")\n";
        } else {
            std::cerr << "ice-island: cannot write the screenshot " << s.host.screenshotPath() << "\n";
            // The run still ends normally, and Finish returns this code.
            s.exitCode = 1;
        }
    }
    s.window->Swap();
    // The count goes up after the test, so the cold start is taken once, after the first swap.
    if (s.drawn++ == 0) g_figures.coldStartMs = Ms(Clock::now() - kProcessStart);
    if (finished) s.done = true;
    return finished ? Step::Done : Step::Ran;
}

const FrameSplit& WindowedLoop::lastSplit() const { return s_->split; }

void WindowedLoop::WaitForEvents(int ms) {
    State& s = *s_;
    s.Note(s.pump->Wait(ms));
    // Tells RunOne to use a 1/60 s step next, since its last start time dates from before the
    // pause.
    if (!s.paused()) s.resumed = true;
}

void WindowedLoop::SleepUntilNextFrame() {
    State& s = *s_;
    if (s.fixedStep) return;
    // Zero or a negative rate means 60, which also keeps the division below valid.
    const int fps = eng::Application::targetFrameRate > 0 ? eng::Application::targetFrameRate : 60;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // The deadline advances from the previous deadline, not from now, so small overshoots do not
    // add up. At 60 fps a 20 ms frame ends 3.3 ms late and the next wait is shorter; a 40 ms one
    // is 23.3 ms late, more than a 16.7 ms period, and resets it.
    s.nextFrame += period;
    const auto now = Clock::now();
    // Fell behind (a hitch, a pause): count again from now rather than racing to catch up.
    if (s.nextFrame < now - period) s.nextFrame = now;
    SleepUntil(s.nextFrame);
}

int WindowedLoop::Finish() {
    State& s = *s_;
    // Taken before the save, so the save's own CPU time is not charged to the frames.
    const double cpuAllThreads = ProcessCpuMs() - s.cpuAtStart;
    s.saveNow();
    auto& f = g_figures;
    f.frames = s.drawn;
    // A run that quits before its first frame has nothing to divide by.
    f.processCpuPerFrameMs = s.drawn ? cpuAllThreads / static_cast<double>(s.drawn) : 0;
    f.frameCpuMedianMs = Percentile(s.cpu, 0.5);
    f.frameCpuP95Ms = Percentile(s.cpu, 0.95);
    f.frameTotalMedianMs = Percentile(s.total, 0.5);
    f.frameTotalP95Ms = Percentile(s.total, 0.95);
    f.drawCallsMedian = Percentile(s.draws, 0.5);
    f.drawCallsMax = s.draws.empty() ? 0 : *std::max_element(s.draws.begin(), s.draws.end());
    f.trianglesMedian = Percentile(s.tris, 0.5);
    if (s.options.benchRender) {
        std::printf("bench-render frames %lld size %dx%d\n", static_cast<long long>(f.frames),
                    static_cast<int>(s.screen.x), static_cast<int>(s.screen.y));
        std::printf("bench-render gl %s\n", f.gl.c_str());
        std::printf("bench-render cold_start_ms %.1f (window and GL context %.1f, shaders and font %.1f)\n",
                    f.coldStartMs, f.windowMs, f.rendererMs);
        std::printf("bench-render frame_cpu_ms median %.2f p95 %.2f\n", f.frameCpuMedianMs, f.frameCpuP95Ms);
        std::printf("bench-render frame_with_gl_finish_ms median %.2f p95 %.2f\n", f.frameTotalMedianMs, f.frameTotalP95Ms);
        std::printf("bench-render process_cpu_ms_per_frame %.2f (all threads)\n", f.processCpuPerFrameMs);
        std::printf("bench-render draw_calls median %d max %d\n", f.drawCallsMedian, f.drawCallsMax);
        std::printf("bench-render triangles median %lld\n", static_cast<long long>(f.trianglesMedian));
        std::fflush(stdout);
    }
    return s.exitCode;
}

int RunWindowed(eng::PlatformHost& host, const LoopOptions& options) {
    auto loop = WindowedLoop::Open(host, options);
    if (!loop) return 1;
    for (;;) {
        const auto step = loop->RunOne();
        if (step == WindowedLoop::Step::Done) break;
        // Paused: sleep in the event queue, no frames and no game time until the window is back.
        if (step == WindowedLoop::Step::Paused) loop->WaitForEvents(250);
        else loop->SleepUntilNextFrame();
    }
    // The result is computed while the loop is alive; the hooks and backends are undone
    // afterwards, when it goes out of scope.
    return loop->Finish();
}

}  // namespace plat
