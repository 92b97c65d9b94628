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

namespace {

// A storage card is bought at a smaller share of the next zone's price than other cards. A station
// whose only card the wallet covers is such a card, too dear next to the zone, must not call the
// player back again and again: the walk there is judged by the share the station buys at.
TEST_F(SmallIsland, AStationThatRefusesItsStorageCardNextToTheZoneIsNotVisitedOverAndOver) {
    std::string scene = minetest::Scene();
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = scene.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        scene.replace(at, from.size(), to);
    };
    replace(R"("storageCosts": [15, 25])", R"("storageCosts": [200, 210])");
    replace(R"({"name": "Mine2", "position": [30, 0, 10],)", R"({"name": "Mine2", "position": [-9, 0, 12],)");
    // The second mine's zone on show once the first is bought: 500, so 200 is within half of it
    // but not within the storage share.
    replace(R"("iceDepot": "./Depot", "speedCosts": [100], "storageCosts": [100]}],
     "children": [)",
            R"("iceDepot": "./Depot", "speedCosts": [100], "storageCosts": [100], "_unlocker": "./Zone"}],
     "children": [{"name": "Zone", "position": [0, 0, -5], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": "/Reveal2/Mine2", "unlockerCollider": ".", "unlockerText": "./Board/Price"}],
        "children": [{"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
           "children": [{"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
      )");
    // The mine panel heads its cards the way the island's does: workers, then storage.
    const size_t panel = scene.find(R"({"name": "MinePanel")");
    ASSERT_NE(panel, std::string::npos);
    const std::string cards = R"("children": [{"name": "Cards",)";
    const size_t at = scene.find(cards, panel);
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, cards.size(), R"("children": [
        {"name": "Caption0", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "WORKERS"}]},
        {"name": "Caption1", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "STORAGE"}]},
        {"name": "Cards",)");
    PrepareSave([](MainSaveLoad& s) {
        s.currentPlayerMoney = 200;
        s.speedUpgradeLevel = 3;  // both player counters at their maximum
        s.stackUpgradeLevel = 3;
        s.iceMineReferences.emplace();
        s.iceMineReferences->Add(MainSaveLoad::IceMineReferences("mine-1", 0, 0, 5, 3, 1, 0));
        s.iceMineReferences->Add(MainSaveLoad::IceMineReferences("mine-2", 500, 0, 1, 0, 1, 0));
    });
    StartPlaying(scene);
    const eng::Vec3 station = w->Find("/MineStation")->transform()->position();
    int visits = 0;
    bool there = false;
    for (int f = 0; f < 150 * 60; f++) {
        w->Frame(minetest::kDt);
        const eng::Vec3 p = PlayerPosition();
        const bool now = std::abs(p.x - station.x) < 1.2f && std::abs(p.z - station.z) < 1.2f;
        visits += now && !there;
        there = now;
    }
    EXPECT_GE(visits, 1) << "it looks at the station once";
    EXPECT_LE(visits, 1) << "and does not come back for a card it will not buy";
    EXPECT_EQ(wallet()->money, 200);
}

}  // namespace
