// The autoplayer on a small island built in the test: a mine with its zone, depot and station, and
// two player stations. It has to find its way round what blocks the straight line, and buy
// upgrades by tapping the cards their panels show.
#include "island/autoplay/AutoPlayer.h"
#include "tests/island_mines/MinesFixture.h"

namespace {

using minetest::MinesTest;

class SmallIsland : public MinesTest {
protected:
    std::unique_ptr<autoplay::AutoPlayer> bot;

    void StartPlaying(const std::string& scene) {
        Start(scene);
        bot = std::make_unique<autoplay::AutoPlayer>(2);
        w->onInput = [this] {
            eng::Input::BeginFrame();
            bot->Apply(*w);
        };
    }
    static eng::Vec3 PlayerPosition() { return PlayerController::instance->pTrigger->transform()->position(); }
    static std::string WithWall() {
        // Across the straight way from the start (the origin) to the mine's zone at z = 5.
        std::string s = minetest::Scene();
        const std::string anchor = R"({"name": "Joystick", "components": [{"type": "Joystick"}]},)";
        const size_t at = s.find(anchor);
        EXPECT_NE(at, std::string::npos);
        s.insert(at + anchor.size(), R"(
  {"name": "Wall", "position": [0, 0, 2.5], "components": [{"type": "BoxCollider", "size": [5, 1, 0.6]}]},)");
        return s;
    }
};

TEST_F(SmallIsland, WalksRoundAWallToBuyTheMine) {
    // The wall does stop a straight walk.
    Start(WithWall());
    input.axes = {0, 1};
    Frames(180);
    EXPECT_LT(PlayerPosition().z, 2.5f);

    StartPlaying(WithWall());
    FramesUntil([&] { return mine()->currentState == E_IceMineStates::working; }, 30 * 60);
    EXPECT_EQ(mine()->currentState, E_IceMineStates::working) << "stuck at " << PlayerPosition().x << ", "
                                                                << PlayerPosition().z;
    EXPECT_EQ(wallet()->money, 26 - 20);
}

TEST_F(SmallIsland, BuysUpgradesByTappingTheirCards) {
    // The mine bought, nothing left to buy but upgrades, and money for several.
    SaveBoughtMine(0, 1, 1, 200);
    StartPlaying(minetest::Scene());
    auto* speed = Get<CounterScriptableObject>("/Speed");
    const int speedBefore = speed->LevelIndex();
    FramesUntil([&] { return mine()->speedLevel > 1 && speed->LevelIndex() > speedBefore; }, 90 * 60);
    EXPECT_GT(mine()->speedLevel, 1) << "no worker card tapped at the mine's station";
    EXPECT_GT(speed->LevelIndex(), speedBefore) << "no card tapped at a player station";
    EXPECT_LT(wallet()->money, 200 - 10 - 40);
    EXPECT_GE(wallet()->money, 0);
}

}  // namespace
