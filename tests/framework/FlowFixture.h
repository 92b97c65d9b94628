// The framework sample game loaded into a fresh world with its own data folder, plus level
// templates built in code and input written in the frame's input step, as the platform does.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/CounterSubSystem.h"
#include "framework/GameManager.h"
#include "framework/LeaderboardController.h"
#include "framework/SaveLoadSystem.h"
#include "framework/UIManager.h"

namespace flow {

constexpr float kDt = 1.0f / 60.0f;

// An overlay trigger the UI manager was asked for, with the frame and time it was asked in.
struct TriggerCall {
    std::string name;
    int64_t frame;
    double time;
};

// A step that logs its start and stop and is ended by the test.
class ProbeStep : public Quarn::Core::SubSystemQuarn {
public:
    static inline std::vector<std::string> log;
    static inline std::vector<int64_t> startFrames;  // of every start, in order
    void StartSubSystem() override {
        log.push_back(gameObject()->Path() + " start");
        startFrames.push_back(eng::Time::frameCount());
    }
    void OnStopSubSystem() override {
        log.push_back(gameObject()->Path() + " stop");
        SubSystemQuarn::OnStopSubSystem();
    }
};

inline std::filesystem::path MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ice-flow-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

class FlowTest : public ::testing::Test {
public:
    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    std::function<void()> next;
    std::vector<TriggerCall> triggers;

    void SetUp() override {
        dir = MakeTempFolder();
        eng::DataFolder::SetOverride(dir);
        SaveLoadSystem::instance.reset();
        eng::SetAssetsRoot(ICE_SOURCE_DIR "/assets");
        eng::Input::Reset();
        eng::Input::SetScreenSize({540, 960});
        eng::Random::InitState(7);
        ProbeStep::log.clear();
        ProbeStep::startFrames.clear();
        triggers.clear();
        world = std::make_unique<eng::World>();
        world->onInput = [this] {
            eng::Input::BeginFrame();
            if (next) std::exchange(next, nullptr)();
        };
    }
    void TearDown() override {
        world.reset();
        eng::SaveWriter::Default().Flush();
        SaveLoadSystem::instance.reset();
        eng::Input::Reset();
        eng::DataFolder::SetOverride({});
        std::filesystem::remove_all(dir);
    }

    // Writes a score file before the game loads it.
    void WriteScoreFile(int levelIndex, int randomIndex, int current = 0, int banked = 0, int total = 0) {
        SaveLoadSystem s;
        s.LevelIndex = levelIndex;
        s.RandomLevelIndex = randomIndex;
        s.CurrentPlayerMoney(current);
        s.PlayerMoney(banked);
        s.TotalScore = total;
        eng::SaveWriter::WriteFile(SaveLoadSystem::FilePath(), s.Encode());
    }

    // Loads the sample game; `tweak` runs after the scene exists and before anything comes up.
    void LoadSample(const std::function<void()>& tweak = {}) {
        world->BeginLoad();
        eng::SceneLoader::LoadFile(*world, "scenes/sample-game.json");
        Get<Quarn::Core::UIManager>("/UI/UIManager")->onTransitionTrigger = [this](const std::string& name) {
            triggers.push_back({name, eng::Time::frameCount(), eng::Time::time()});
        };
        if (tweak) tweak();
        world->EndLoad();
        world->Frame(kDt);  // scene start
    }

    template <class T> T* Get(const char* path) const {
        eng::GameObject* go = world->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<T>() : nullptr;
    }
    eng::GameObject* Obj(const char* path) const {
        eng::GameObject* go = world->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    bool Shown(const char* path) const {
        eng::GameObject* go = world->Find(path);
        return go && go->activeInHierarchy();
    }
    Quarn::Core::GameManager& gm() const { return *Quarn::Core::GameManager::instance; }
    Quarn::Core::UIManager& ui() const { return *Quarn::Core::UIManager::instance; }
    std::vector<std::string> TriggerNames() const {
        std::vector<std::string> out;
        for (auto& t : triggers) out.push_back(t.name);
        return out;
    }
    SaveLoadSystem& save() const { return *SaveLoadSystem::instance; }

    // A hidden level template under "/Levels": sub-levels of `steps[i]` steps each, all of type T.
    template <class T = ProbeStep>
    Quarn::Core::LevelManager* MakeLevel(const std::string& name, const std::vector<int>& steps) {
        eng::GameObject* levels = world->Find("/Levels");
        if (!levels) {
            levels = world->CreateGameObject("Levels");
            levels->SetActive(false);
        }
        eng::GameObject* root = world->CreateGameObject(name, levels->transform());
        auto* lm = root->AddComponent<Quarn::Core::LevelManager>();
        for (size_t i = 0; i < steps.size(); i++) {
            eng::GameObject* stage = world->CreateGameObject("Stage " + std::to_string(i + 1), root->transform());
            auto* sub = stage->AddComponent<Quarn::Core::SubLevel>();
            lm->Sublevels.emplace_back(sub);
            for (int k = 0; k < steps[i]; k++) {
                eng::GameObject* step = world->CreateGameObject("Step " + std::to_string(k + 1), stage->transform());
                sub->SubSystems.emplace_back(step->AddComponent<T>());
            }
        }
        return lm;
    }
    // The running copy's step at "Stage s/Step k" (1-based), of type T.
    template <class T = ProbeStep> T* Step(int s, int k) const {
        auto* level = Quarn::Core::GameManager::activeLevel.Get();
        if (!level) return nullptr;
        eng::Transform* t = level->transform()->Find("Stage " + std::to_string(s) + "/Step " + std::to_string(k));
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }

    // ---- frames and input ----
    void Frame() { world->Frame(kDt); }
    void Frames(int n) { world->RunFrames(n, kDt); }
    void Seconds(double s) { world->RunSeconds(s, kDt); }
    void FrameWith(std::function<void()> input) {
        next = std::move(input);
        world->Frame(kDt);
    }
    void Click(int button) {
        FrameWith([button] { eng::Input::SetMouseButton(button, true); });
        FrameWith([button] { eng::Input::SetMouseButton(button, false); });
    }
    void PressKey(const std::string& key, bool withA = false) {
        FrameWith([key, withA] {
            if (withA) eng::Input::SetKey("A", true);
            eng::Input::SetKey(key, true);
        });
        FrameWith([key, withA] {
            eng::Input::SetKey(key, false);
            if (withA) eng::Input::SetKey("A", false);
        });
    }
    // A tap in the middle of a shown button, hit-tested by the UI system like a person's.
    void TapButton(const char* path) {
        auto* rt = Get<eng::RectTransform>(path);
        ASSERT_NE(rt, nullptr);
        const eng::Vec2 at = rt->GetScreenRect().center();
        FrameWith([at] {
            eng::Input::SetMousePosition(at);
            eng::Input::SetMouseButton(0, true);
        });
        FrameWith([] { eng::Input::SetMouseButton(0, false); });
    }
    // Runs frames until `done` holds (at most `seconds`); false when it never did.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int64_t i = 0, n = std::llround(seconds / kDt); i < n; i++) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
};

}  // namespace flow
