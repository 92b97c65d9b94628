// The shipped island started as the game starts it, for the guide's tests: the player driven by a
// stick, the data folder fresh (or prepared), frames at a fixed step.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "tests/common/IslandWorld.h"

namespace guidetest {

constexpr float kDt = 1.0f / 60;

class GuideIsland : public islandtest::IslandWorld {
protected:
    GuideIsland() : IslandWorld({"ice-guide-test", 5}) {}

    islandtest::PlayerInput input;

    void SetUp() override {
        IslandWorld::SetUp();
        eng::SetAssetsRoot(std::filesystem::path(ICE_SOURCE_DIR) / "assets");
    }
    void WireInput(eng::World& fresh) override {
        input = {};
        fresh.onInput = [this] {
            eng::Input::BeginFrame();
            eng::Input::SetAxes(input.axes);
        };
    }
    void Launch() {
        NewWorld();
        eng::SceneLoader::LoadFile(*w, "scenes/island.json");
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) w->Frame(kDt);
    }
    int FramesUntil(const std::function<bool()>& done, int limit = 3600) {
        return islandtest::RunUntil(*w, kDt, done, limit);
    }
};

}  // namespace guidetest
