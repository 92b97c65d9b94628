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
#include "engine/PlatformRunner.h"
#include "engine/SaveWriter.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "platform/InputRouter.h"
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
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

template <class T>
T Percentile(std::vector<T> v, double q) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

void DefaultSave() { eng::SaveWriter::Default().Flush(); }

// Puts the headless backends back whatever way the loop ends.
struct BackendGuard {
    ~BackendGuard() {
        eng::Sound::SetBackend(nullptr);
        eng::Haptics::SetBackend(nullptr);
    }
};

// Restores the world's render hook and the host's input hook.
struct HookGuard {
    eng::PlatformHost& host;
    std::function<void()> previousRender;
    ~HookGuard() {
        host.world().onRender = std::move(previousRender);
        host.pollInput = nullptr;
    }
};

void SleepUntil(Clock::time_point deadline) {
    // Coarse sleep, then a short spin: SDL_Delay alone overshoots by a millisecond or more.
    for (;;) {
        const double left = Ms(deadline - Clock::now());
        if (left <= 0) return;
        if (left > 2) SDL_Delay(static_cast<Uint32>(left - 1.5));
    }
}

const bool kRegistered = (eng::PlatformRunner::Register("sdl2-gles3", [](eng::PlatformHost& host) {
                              return RunWindowed(host, LoopOptionsFromEnvironment());
                          }),
                          true);

}  // namespace

LoopOptions LoopOptionsFromEnvironment() {
    LoopOptions o;
    if (const char* b = std::getenv("ICE_BENCH_RENDER")) o.benchRender = *b && std::string(b) != "0";
    if (const char* s = std::getenv("ICE_WINDOW_SIZE")) {
        int w = 0, h = 0;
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

int RunWindowed(eng::PlatformHost& host, const LoopOptions& options) {
    g_figures = {};
    const auto saveNow = options.saveNow ? options.saveNow : std::function<void()>(DefaultSave);
    const bool fixedStep = !host.screenshotPath().empty() || options.benchRender;

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    const auto openStart = Clock::now();
    try {
        window = std::make_unique<Window>(options.window);
        g_figures.windowMs = Ms(Clock::now() - openStart);
        renderer = std::make_unique<Renderer>(FindUiFont());
        g_figures.rendererMs = Ms(Clock::now() - openStart) - g_figures.windowMs;
    } catch (const std::exception& e) {
        std::cerr << "ice-island: " << e.what() << "\n";
        return 1;
    }
    g_figures.gl = window->description();

    Controllers controllers;
    InputRouter router;
    EventPump pump(*window, router, controllers);
    // After the pump: the backends go back to the recorders before the controllers close.
    BackendGuard backends;
    eng::Haptics::SetBackend(std::make_unique<SdlHapticsBackend>(controllers));
    {
        std::string why;
        if (auto sound = SdlSoundBackend::Open(why)) eng::Sound::SetBackend(std::move(sound));
        else std::cerr << "ice-island: no sound device (" << why << "); playing without sound\n";
    }

    SceneCollector collector;
    RenderFrame frame;
    eng::Vec2 screen = window->drawableSize();
    HookGuard hooks{host, host.world().onRender};
    host.pollInput = [&] {
        router.ApplyFrame();
        eng::Sound::HandleMuteKey();
    };
    host.world().onRender = [&] {
        collector.Collect(host.world(), screen, frame);
        renderer->Draw(frame);
    };

    std::vector<double> cpu, total;
    std::vector<int> draws;
    std::vector<int64_t> tris;
    int exitCode = 0;
    auto last = Clock::now();
    auto nextFrame = last;
    int64_t drawn = 0;

    // Why the loop is paused; it runs again once every reason is gone.
    struct {
        bool hidden = false, unfocused = false, background = false;
        bool any() const { return hidden || unfocused || background; }
    } pause;
    auto note = [&](const PumpResult& r) {
        if ((r.focusLost || r.hidden || r.background) && !pause.any()) saveNow();
        if (r.hidden) pause.hidden = true;
        if (r.focusLost && options.pauseOnFocusLoss) pause.unfocused = true;
        if (r.background) pause.background = true;
        if (r.shown) pause.hidden = false;
        if (r.focusGained) pause.unfocused = false;
        if (r.foreground) pause.background = false;
    };

    const double cpuAtStart = ProcessCpuMs();
    while (true) {
        PumpResult r = pump.Poll();
        if (r.quit) break;
        note(r);
        bool quit = false;
        while (pause.any()) {
            // Sleep in the event queue: no frames, no game time, until the window is back.
            PumpResult w = pump.Wait(250);
            if (w.quit) {
                quit = true;
                break;
            }
            note(w);
            // Window managers differ in which events they send on the way back; the flags settle it.
            if (pause.hidden && window->visible()) pause.hidden = false;
            if (pause.unfocused && window->focused()) pause.unfocused = false;
        }
        if (quit) break;

        const auto start = Clock::now();
        float dt = 1.0f / 60.0f;
        if (!fixedStep) {
            // The first frame after a pause counts as one frame, not the time spent away.
            dt = static_cast<float>(std::chrono::duration<double>(start - last).count());
            if (drawn == 0 || dt <= 0) dt = 1.0f / 60.0f;
        }
        last = start;

        screen = window->drawableSize();
        Stats().Reset();
        host.Frame(dt);
        const auto afterFrame = Clock::now();
        if (options.benchRender) glFinish();
        const auto afterFinish = Clock::now();
        cpu.push_back(Ms(afterFrame - start));
        total.push_back(Ms(afterFinish - start));
        draws.push_back(Stats().drawCalls);
        tris.push_back(Stats().triangles);

        const bool finished = host.Finished();
        if (finished && !host.screenshotPath().empty()) {
            const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
            if (WritePng(host.screenshotPath(), w, h, ReadPixels(w, h))) {
                std::cerr << "ice-island: wrote " << host.screenshotPath() << " (" << w << "x" << h << ", frame "
                          << eng::Time::frameCount() << ")\n";
            } else {
                std::cerr << "ice-island: cannot write the screenshot " << host.screenshotPath() << "\n";
                exitCode = 1;
            }
        }
        window->Swap();
        if (drawn++ == 0) g_figures.coldStartMs = Ms(Clock::now() - kProcessStart);
        if (finished) break;

        if (!fixedStep) {
            const int fps = eng::Application::targetFrameRate > 0 ? eng::Application::targetFrameRate : 60;
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            nextFrame += period;
            const auto now = Clock::now();
            // Fell behind (a hitch, a pause): start counting again from now rather than racing.
            if (nextFrame < now - period) nextFrame = now;
            SleepUntil(nextFrame);
        }
    }
    const double cpuAllThreads = ProcessCpuMs() - cpuAtStart;
    saveNow();

    g_figures.frames = drawn;
    g_figures.processCpuPerFrameMs = drawn ? cpuAllThreads / static_cast<double>(drawn) : 0;
    g_figures.frameCpuMedianMs = Percentile(cpu, 0.5);
    g_figures.frameCpuP95Ms = Percentile(cpu, 0.95);
    g_figures.frameTotalMedianMs = Percentile(total, 0.5);
    g_figures.frameTotalP95Ms = Percentile(total, 0.95);
    g_figures.drawCallsMedian = Percentile(draws, 0.5);
    g_figures.drawCallsMax = draws.empty() ? 0 : *std::max_element(draws.begin(), draws.end());
    g_figures.trianglesMedian = Percentile(tris, 0.5);
    if (options.benchRender) {
        const auto& f = g_figures;
        std::printf("bench-render frames %lld size %dx%d\n", static_cast<long long>(f.frames),
                    static_cast<int>(screen.x), static_cast<int>(screen.y));
        std::printf("bench-render gl %s\n", f.gl.c_str());
        std::printf("bench-render cold_start_ms %.1f (window and GL context %.1f, shaders and font %.1f)\n",
                    f.coldStartMs, f.windowMs, f.rendererMs);
        std::printf("bench-render frame_cpu_ms median %.2f p95 %.2f\n", f.frameCpuMedianMs, f.frameCpuP95Ms);
        std::printf("bench-render frame_with_gl_finish_ms median %.2f p95 %.2f\n", f.frameTotalMedianMs, f.frameTotalP95Ms);
        std::printf("bench-render process_cpu_ms_per_frame %.2f (all threads)\n", f.processCpuPerFrameMs);
        std::printf("bench-render draw_calls median %d max %d\n", f.drawCallsMedian, f.drawCallsMax);
        std::printf("bench-render triangles median %lld\n", static_cast<long long>(f.trianglesMedian));
    }
    return exitCode;
}

}  // namespace plat
