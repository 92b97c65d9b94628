// What the island test fixtures share: a fresh data folder and the engine's globals as a test wants
// them (put back after), the save file read and written round a run, a world made anew on every
// start, and the look-ups by object path. Each fixture keeps its own scene and start-up.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/World.h"
#include "island/save/FrameSave.h"
#include "island/save/MainSaveLoad.h"

namespace islandtest {

inline std::filesystem::path MakeTempFolder(const std::string& tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// The save file as a restart would find it now (quitting writes what the frame has marked so far).
inline std::vector<uint8_t> SaveFileBytes() {
    FrameSave::WriteIfMarked();
    eng::SaveWriter::Default().Flush();
    std::ifstream in(MainSaveLoad::FilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline MainSaveLoad ReadSaveFile() { return MainSaveLoad::Decode(SaveFileBytes()); }

// The input the platform writes each frame.
struct PlayerInput {
    eng::Vec2 axes{0, 0};
    bool pointer = false;
    eng::Vec2 pointerAt{270, 300};
    std::vector<std::string> keys;  // held this frame
};

// Runs frames until `done` holds (at most `limit`); returns how many ran.
inline int RunUntil(eng::World& world, float dt, const std::function<bool()>& done, int limit) {
    int n = 0;
    while (!done() && n < limit) {
        world.Frame(dt);
        n++;
    }
    return n;
}

// The stick from `from` towards `target` on the ground: full far away, gentler near so the last
// step does not overshoot; let go, and true, once within `within`.
inline bool StickTowards(eng::Vec3 from, eng::Vec3 target, float within, eng::Vec2& axes) {
    eng::Vec3 d = target - from;
    d.y = 0;
    const float len = glm::length(d);
    if (len < within) {
        axes = {0, 0};
        return true;
    }
    const float push = std::min(1.0f, std::max(0.3f, len));
    axes = eng::Vec2(d.x, d.z) / len * push;
    return false;
}

class IslandWorld : public ::testing::Test {
protected:
    struct Options {
        const char* folder;  // the data folder's name, before its random end
        unsigned seed;
        // Input reset and a phone's screen, and haptics recorded; without, both are left alone.
        bool player = true;
    };
    explicit IslandWorld(Options o) : options_(o) {}

    std::unique_ptr<eng::World> w;
    std::filesystem::path dir;
    std::string scene_;
    eng::RecordingHapticsBackend* haptics = nullptr;
    eng::RecordingSoundBackend* sounds = nullptr;

    void SetUp() override {
        dir = MakeTempFolder(options_.folder);
        eng::DataFolder::SetOverride(dir);
        if (options_.player) {
            eng::Input::Reset();
            eng::Input::SetScreenSize({540, 960});
        }
        eng::Random::InitState(options_.seed);
        if (options_.player) {
            haptics = &eng::Haptics::UseRecorder();
            eng::Haptics::SetEnabled(true);
        }
        sounds = &eng::Sound::UseRecorder();
        MainSaveLoad::instance.reset();
    }
    void TearDown() override {
        w.reset();
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
        if (options_.player) eng::Input::Reset();
        eng::DataFolder::SetOverride({});
        std::filesystem::remove_all(dir);
    }

    // Writes a save file before the game starts (a run that ended earlier).
    void PrepareSave(const std::function<void(MainSaveLoad&)>& edit) {
        MainSaveLoad::instance.reset();
        MainSaveLoad::Load();
        edit(*MainSaveLoad::instance);
        MainSaveLoad::Save();
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
    }

    // How a fixture's input reaches a new world, before the scene is in it.
    virtual void WireInput(eng::World&) {}
    // Quits what runs (its saves reach the disk) and makes an empty world.
    void NewWorld() {
        w.reset();
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
        w = std::make_unique<eng::World>();
        WireInput(*w);
    }
    // The same with `scene` loaded; the text is kept for a restart.
    void LoadScene(const std::string& scene, const char* file) {
        scene_ = scene;
        NewWorld();
        eng::SceneLoader::LoadText(*w, scene_, file);
    }

    eng::GameObject* Go(const std::string& path) const {
        eng::GameObject* go = w->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    template <class T> T* Get(const std::string& path) const {
        eng::GameObject* go = Go(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    eng::Vec3 Pos(const std::string& path) const { return Go(path)->transform()->position(); }

    size_t Presets(eng::HapticPreset p) const {
        size_t n = 0;
        for (auto& r : haptics->requests)
            if (r.kind == eng::HapticRequest::Kind::Single && r.preset == p) n++;
        return n;
    }

private:
    Options options_;
};

}  // namespace islandtest
