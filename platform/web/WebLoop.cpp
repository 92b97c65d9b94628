// The browser's loop: the desktop's windowed loop (SDL2's web backend, WebGL 2) stepped once per
// animation frame of the page. Saves go to the data folder, which the page backs with IndexedDB;
// every completed write and every hide of the page copies it there (web/index.html does the copy).
// Haptics go to navigator.vibrate once the player has touched the page (before that the browser
// refuses the call and says so on the console).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/stack.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Haptics.h"
#include "engine/Report.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/PlatformHost.h"
#include "engine/SaveWriter.h"
#include "platform/Runner.h"

namespace plat {

namespace {

// Phones vibrate on/off only: strength becomes the length of the buzz.
class VibrateHaptics final : public eng::HapticsBackend {
public:
    void PlaySingle(eng::HapticPreset preset, const eng::SingleHapticOptions&) override {
        Vibrate(10 + 5 * static_cast<int>(preset));
    }
    void StartContinuous(float intensity, float, float duration, const eng::ContinuousHapticOptions&) override {
        Vibrate(static_cast<int>(std::clamp(duration, 0.0f, 2.0f) * 1000.0f * std::clamp(intensity, 0.1f, 1.0f)));
    }
    void UpdateContinuous(float, float, const eng::ContinuousUpdateOptions&) override {}
    void StopContinuous(bool) override { Vibrate(0); }

private:
    static void Vibrate(int ms) {
        EM_ASM({
            var a = navigator.userActivation;
            if (navigator.vibrate && (!a || a.hasBeenActive)) try { navigator.vibrate($0); } catch (e) {}
        }, ms);
    }
};

std::unique_ptr<WindowedLoop> g_loop;

// Sums over the frames drawn so far, for the page's frame-rate figures: the whole animation-frame
// callback, and its split. What is left of a frame's interval is the browser's: compositing and,
// before the next callback, drawing what GL was handed.
struct WorkTotals {
    int64_t frames = 0;
    double stepMs = 0, gameMs = 0, collectMs = 0, drawMs = 0;
} g_work;

void SyncSaves() { EM_ASM({ if (Module.iceSyncSaves) Module.iceSyncSaves(); }); }

void SaveNow() {
    eng::SaveWriter::Default().Flush();
    SyncSaves();
}

void Stop(const std::string& why) {
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.iceStopped) Module.iceStopped(UTF8ToString($0)); }, why.c_str());
}

void Step(void*) {
    if (!g_loop) return;
    WindowedLoop::Step step;
    const double start = emscripten_get_now();
    try {
        step = g_loop->RunOne();
    } catch (const std::exception& e) {
        // A scene that fails to load (a page checks each as it comes), or any other fault in a frame:
        // the page says what happened instead of freezing on the last frame.
        std::cerr << "ice-island: " << e.what() << "\n";
        g_loop.reset();
        Stop(e.what());
        return;
    }
    if (step == WindowedLoop::Step::Ran) {
        const FrameSplit& f = g_loop->lastSplit();
        g_work.frames++;
        g_work.stepMs += emscripten_get_now() - start;
        g_work.gameMs += f.gameMs;
        g_work.collectMs += f.collectMs;
        g_work.drawMs += f.drawMs;
        static bool first = true;
        if (first) EM_ASM({ if (Module.iceFirstFrame) Module.iceFirstFrame(); });
        first = false;
    }
    if (step == WindowedLoop::Step::Done) {
        g_loop->Finish();
        g_loop.reset();
        Stop("");
    }
}

int RunInBrowser(eng::PlatformHost& host, LoopOptions o) {
    o.saveNow = SaveNow;
    o.soundAfterFirstFrame = true;
    g_loop = WindowedLoop::Open(host, o);
    if (!g_loop) return 1;
    eng::Haptics::SetBackend(std::make_unique<VibrateHaptics>());
    eng::SaveWriter::SetAfterWrite(SyncSaves);
    // The game lives in the frames of main above us. Handing control to the page unwinds them
    // without running destructors, but the glue then gives their stack back; keep it ours.
    const uintptr_t sp = emscripten_stack_get_current();
    EM_ASM({ addOnPostRun(function() { stackRestore($0); }); }, sp);
    std::cerr << "ice-island: running in the page (" << LoopName() << ")\n";
    EM_ASM({ Module.iceLoopRunning = true; });
    emscripten_set_main_loop_arg(Step, nullptr, 0, 1);  // does not return
    return 0;
}

}  // namespace

int RunGame(eng::PlatformHost& host, const LoopOptions& options) { return RunInBrowser(host, options); }
const char* LoopName() { return "web-sdl2-webgl2"; }

}  // namespace plat

// What the page's test and remote debugging read of the running game, as JSON: the game's report
// ("money", ...), the frame count, the main camera's position, and the object at `path` if there is one (whether it
// is shown, its world position, its screen rectangle in drawing pixels from the bottom left), and
// "work": the frames' time sums (callback, game, collect, draw; the page diffs two probes).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ice_web_probe(const char* path) {
    static std::string out;
    eng::Json j;
    j["game"] = eng::Report::Game();
    j["frame"] = eng::Time::frameCount();
    const plat::WorkTotals& w = plat::g_work;
    j["work"] = {{"frames", w.frames}, {"step", w.stepMs}, {"game", w.gameMs}, {"collect", w.collectMs},
                 {"draw", w.drawMs}};
    if (eng::Camera* cam = eng::Camera::main.Get()) {
        const eng::Vec3 p = cam->transform()->position();
        j["camera"] = {p.x, p.y, p.z};
    }
    if (path && *path && eng::World::HasCurrent())
        if (eng::GameObject* go = eng::World::Current().Find(path)) {
            eng::Json o;
            o["active"] = go->activeInHierarchy();
            const eng::Vec3 p = go->transform()->position();
            o["position"] = {p.x, p.y, p.z};
            if (auto* r = go->GetComponent<eng::RectTransform>()) {
                const eng::Rect s = r->GetScreenRect();
                o["rect"] = {s.x, s.y, s.width, s.height};
            }
            j["object"] = std::move(o);
        }
    out = j.dump();
    return out.c_str();
}

// The page calls this when it is hidden or closed: everything handed to the writer goes to storage.
extern "C" EMSCRIPTEN_KEEPALIVE void ice_web_save_now() { plat::SaveNow(); }

#endif  // __EMSCRIPTEN__
