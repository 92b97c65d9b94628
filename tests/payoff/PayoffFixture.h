// The shipped island, played by the game's own player from a fresh data folder: what a purchase, a
// delivery or a note makes the player see and hear.
#pragma once
#include <memory>

#include "engine/SceneLoader.h"
#include "island/autoplay/AutoPlayer.h"
#include "tests/common/IslandWorld.h"

namespace payofftest {

constexpr float kDt = 1.0f / 60;

class ShippedIsland : public islandtest::IslandWorld {
protected:
    ShippedIsland() : IslandWorld({"ice-payoff", 1}) {}

    std::unique_ptr<autoplay::AutoPlayer> player;
    bool autoplay = true;

    void WireInput(eng::World& world) override {
        world.onInput = [this] {
            eng::Input::BeginFrame();
            if (autoplay && player) player->Apply(*w);
        };
    }
    void Launch() {
        eng::SetAssetsRoot(std::filesystem::path(ICE_SOURCE_DIR) / "assets");
        player = std::make_unique<autoplay::AutoPlayer>(1);
        NewWorld();
        eng::SceneLoader::LoadFile(*w, "scenes/island.json");
    }
    void Run(double seconds) {
        for (int64_t f = 0, n = static_cast<int64_t>(seconds * 60); f < n; f++) w->Frame(kDt);
    }
    // Frames until `done`, at most `limit` seconds; false if it never held.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        return islandtest::RunUntil(*w, kDt, done, static_cast<int>(limit * 60)) < static_cast<int>(limit * 60) || done();
    }
};

}  // namespace payofftest
