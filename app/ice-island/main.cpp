// ice-island: the game. Headless runs step 1/60 s frames as fast as possible and print a summary
// with the state hash; otherwise the window platform runs the game.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>

#include "app/ice-island/Options.h"
#include "app/ice-island/Session.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "island/save/FrameSave.h"
#include "engine/SceneList.h"
#include "engine/SceneLoader.h"
#include "framework/SaveLoadSystem.h"
#include "framework/Settings.h"
#include "island/IslandTypes.h"
#include "island/save/MainSaveLoad.h"
#if ICE_HAS_PLATFORM
#include "platform/Runner.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr double kHeadlessDefaultSeconds = 10;

// Exit codes: 0 done, 1 a fault of the game's files or display, a data folder in use by another
// copy, or progress that could not be saved, 2 a bad command line.
int Fail(const std::string& message) {
    std::cerr << "ice-island: " << message << "\n";
    return 1;
}

// The build list: 0 "logo", then the game scene "island". --scene picks a listed scene, or adds a
// scene file at the end of the list.
int ChooseScenes(const std::string& scene) {
    auto& list = eng::SceneList::Get();
    list.Clear();
    list.Add("logo", "scenes/logo.json");
    list.Add("island", "scenes/island.json");
    if (scene.empty()) return 0;
    if (scene == "sample") {
        // The framework sample: its own logo scene, then its counting game.
        list.Clear();
        list.Add("sample-logo", "scenes/sample-logo.json");
        list.Add("sample-game", "scenes/sample-game.json");
        return 0;
    }
    if (int i = list.IndexOf(scene); i >= 0) return i;
    const fs::path root = eng::AssetsRoot();
    std::error_code ec;
    bool isFile = scene.find('/') != std::string::npos || fs::path(scene).extension() == ".json";
    fs::path file = isFile ? fs::absolute(scene) : fs::path("scenes") / (scene + ".json");
    if (!fs::is_regular_file(file.is_absolute() ? file : root / file, ec)) {
        std::string available;
        for (auto& e : fs::directory_iterator(root / "scenes", ec))
            if (e.path().extension() == ".json") available += " " + e.path().stem().string();
        throw app::UsageError("--scene \"" + scene + "\": no such scene (scenes in " + (root / "scenes").string() +
                              ":" + (available.empty() ? " none" : available) + ")");
    }
    return list.Add(isFile ? fs::path(scene).stem().string() : scene, file);
}

// A report over one of the data folder's own files (a save, its backup, a temporary or moved-aside
// copy, the lock) would replace progress with JSON: "" when `report` is none of them, else why.
std::string OwnFileOfTheDataFolder(const std::string& report) {
    std::error_code ec;
    fs::path folder;
    try {
        folder = fs::weakly_canonical(eng::DataFolder::Path(), ec);
    } catch (const std::runtime_error&) {
        return "";  // no folder: the run stops on it anyway
    }
    const fs::path file = fs::absolute(report);
    if (fs::weakly_canonical(file.parent_path(), ec) != folder) return "";
    const std::string name = file.filename().string();
    for (std::string_view own : {MainSaveLoad::kFileName, SaveLoadSystem::kFileName, Quarn::Core::GameSettings::kFileName,
                                 std::string_view(eng::FolderLock::kFileName)})
        if (name.rfind(own, 0) == 0)
            return "--report \"" + report + "\": that is the data folder's own file " + name +
                   "; write the report elsewhere";
    return "";
}

// The report replaces its file whole or not at all, the way saves are written, but keeps no backup.
std::string WriteReport(const fs::path& file, const std::string& text) {
    try {
        eng::SaveWriter::ReplaceFile(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const std::exception& e) {
        return std::string("cannot write the report: ") + e.what();
    }
    return "";
}

// The platform's loop, given this run's switches; a build without the platform never gets here.
int RunWindow(eng::PlatformHost& host, const app::Options& o) {
#if ICE_HAS_PLATFORM
    plat::LoopOptions loop = plat::LoopOptionsFromEnvironment();
    if (o.benchRender) loop.benchRender = true;
    return plat::RunGame(host, loop);
#else
    return Fail("this build has no window; run with --headless");
#endif
}

void PrintSummary(const nlohmann::json& s) {
    std::cout << "frames " << s["frames"].get<int64_t>() << "\n"
              << "seconds " << s["seconds"].get<double>() << "\n"
              << "scene " << s["scene"].get<std::string>() << "\n"
              << "stateHash " << s["stateHash"].get<std::string>() << "\n"
              << "wallSeconds " << s["wallSeconds"].get<double>() << "\n";
    for (auto& [k, v] : s["game"].items()) std::cout << "game." << k << " " << v.dump() << "\n";
}

int Run(const app::Options& o) {
    if (!o.assets.empty()) eng::SetAssetsRoot(o.assets);
    const int start = ChooseScenes(o.scene);

    if (!o.headless) {
#if !ICE_HAS_PLATFORM
        return Fail("this build has no window (configured without the platform layer); run with --headless");
#endif
#ifndef __EMSCRIPTEN__
        // A browser page always has its canvas.
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland))
            return Fail("no display ($DISPLAY is not set); run with --headless, or under xvfb-run");
#endif
    } else if (!o.screenshot.empty()) {
        std::cerr << "ice-island: --screenshot is drawn by the window; a --headless run writes no picture\n";
    }

    std::optional<eng::InputScript> script;
    if (!o.input.empty()) {
        try {
            script = eng::InputScript::Load(o.input);
        } catch (const eng::InputScriptError& e) {
            return Fail(e.what());
        }
    }

    // Every scene this run can reach in build order loads cleanly, or nothing starts (and nothing
    // touches the data folder). Not in a page: its scenes are its build's copies of these files, and
    // loading the island twice before the logo's first frame would hold that frame back by a fifth
    // of a second; a page checks each scene as it loads and says what is wrong if one fails.
#ifndef __EMSCRIPTEN__
    auto& list = eng::SceneList::Get();
    for (int i = start; i < list.Count(); i++) {
        try {
            eng::SceneLoader::Check(list.At(i)->file);
        } catch (const eng::SceneError& e) {
            return Fail(e.what());
        }
    }
#endif

    if (!o.dataDir.empty()) eng::DataFolder::SetOverride(fs::absolute(o.dataDir));
    if (!o.report.empty())
        if (const std::string why = OwnFileOfTheDataFolder(o.report); !why.empty()) throw app::UsageError(why);
    // Before any save is read or written: a second copy on the same folder stops here.
    try {
        eng::DataFolder::Hold();
    } catch (const std::runtime_error& e) {
        return Fail(e.what());
    }
    eng::SaveWriter::SetLogWrites(o.logSaves);
    eng::SaveWriter::SetWaitForWrites(o.waitSaves);
    eng::Random::InitState(o.seed);
    eng::Input::Reset();
    eng::Input::SetScreenSize({eng::InputScript::kWidth, eng::InputScript::kHeight});

    app::GameSession::Limits limits;
    if (o.frames) limits.frames = *o.frames;
    if (o.seconds) limits.seconds = *o.seconds;
    if (o.headless && !o.frames && !o.seconds) limits.seconds = kHeadlessDefaultSeconds;

    app::GameSession session(std::move(script), limits, o.screenshot);
    if (o.autoplay) session.EnableAutoplay(o.seed);
    if (o.check) session.EnableCheck();
    if (o.check) IslandCheck::ListSaves();  // each completed island save's totals on stderr
    int code = 0;
    try {
        session.Start(start);
        if (o.headless)
            session.RunHeadless();
        else
            code = RunWindow(session, o);
    } catch (const eng::SceneError& e) {
        return Fail(e.what());
    }
    // Quitting writes what changed after the last frame's end, then waits for the saves on their way.
    FrameSave::WriteIfMarked();
    const bool saved = eng::SaveWriter::Default().Flush();
    const std::string unsaved = eng::SaveWriter::Default().Unsaved();
    if (!unsaved.empty()) std::cerr << "ice-island: " << unsaved << "\n";
    if (code != 0) return code;  // the window loop said why it stopped
    if (!saved || !unsaved.empty()) code = 1;
    if (!session.brokenRule().empty()) {
        std::cerr << "ice-island: --check: broken at " << session.brokenRule() << "\n";
        code = 1;
    }

    nlohmann::json summary = session.Summary();
    PrintSummary(summary);
    if (!o.report.empty()) {
        if (const std::string why = WriteReport(o.report, summary.dump(2) + "\n"); !why.empty()) return Fail(why);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterIslandTypes();
    try {
        app::Options o = app::ParseOptions(argc, argv);
        if (o.help) {
            std::cout << app::UsageText();
            return 0;
        }
        return Run(o);
    } catch (const app::UsageError& e) {
        std::cerr << "ice-island: " << e.what() << "\n" << app::UsageText();
        return 2;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
