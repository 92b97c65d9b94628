// The player upgrade stations: the shared speed and capacity counters, bought at either station.
#include "tests/island_mines/MinesFixture.h"

namespace minetest {
namespace {

// Taps upgrade cards at two stations and checks that the shared counters, the wallet, the card
// labels and the save file agree. The starting save is prepared before Start(), so start-up reads
// it, and a station is opened before its cards are tapped. Card 0 raises speed, card 1 capacity.
class PlayerStation : public MinesTest {};

TEST_F(PlayerStation, ExactMoneyBuysALevelAndBothStationsShowIt) {
    PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = 40; });
    Start();
    OpenStation("/StationA", stationA());
    Tap(Card(stationA(), 0));
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(Get<CounterScriptableObject>("/Speed")->LevelIndex(), 2);
    EXPECT_EQ(CardLabel(stationA(), 0, "Level"), "2");
    EXPECT_EQ(CardLabel(stationB(), 0, "Level"), "2");
    EXPECT_EQ(Presets(eng::HapticPreset::SoftImpact), 1u);
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(file.speedUpgradeLevel, 2);
    EXPECT_EQ(file.currentPlayerMoney, 0);
    // The faster walk follows the counter.
    Frames(3);
    // Level 2 gives 5 + 0.12 * 2 = 5.24.
    EXPECT_NEAR(PlayerDriver::player()->pTrigger->SPEED, 5 + 0.12f * 2, 1e-5f);
}

TEST_F(PlayerStation, TheLastLevelShowsMaxedAndFurtherTapsTakeNothing) {
    PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = 200; });
    Start();
    OpenStation("/StationB", stationB());
    Tap(Card(stationB(), 1));
    EXPECT_EQ(CardLabel(stationB(), 1, "Price"), "50");
    Tap(Card(stationB(), 1));
    EXPECT_EQ(wallet()->money, 100);
    // Bought only at station B, yet A's card must follow, since both show the same counter.
    for (UpgradeManagerCumulative* s : {stationA(), stationB()}) {
        EXPECT_EQ(CardLabel(s, 1, "Level"), "3");
        EXPECT_EQ(CardLabel(s, 1, "Price"), "MAXED");
    }
    // Two levels at 50 each left 100 of the 200, enough for another, so this tap is refused
    // because of the level and not for lack of money.
    Tap(Card(stationB(), 1));
    EXPECT_EQ(wallet()->money, 100);
    EXPECT_EQ(Get<CounterScriptableObject>("/Storage")->LevelIndex(), 3);
    EXPECT_EQ(Presets(eng::HapticPreset::Failure), 1u);
    EXPECT_EQ(ReadSaveFile().stackUpgradeLevel, 3);
}

TEST_F(PlayerStation, ACapacityLevelOutlivesARestartAndUpdatesTheFullStackMarker) {
    // Four cubes in the depot fill the stack at capacity level 1, and 50 pays for exactly one
    // capacity level.
    SaveBoughtMine(4, 1, 1, 50);
    Start(QuietScene());
    ASSERT_TRUE(WalkTo(Pos("/Mines/Mine1/Depot")));
    FramesUntil([&] { return stack()->CheckIfStacksFull(); }, 120);
    ASSERT_TRUE(Go("/Canvas/Max")->activeSelf());
    OpenStation("/StationA", stationA());
    Tap(Card(stationA(), 1));
    EXPECT_EQ(stack()->Capacity(), 5);
    // With four cubes carried and room for five, the marker must go off without a cube being
    // dropped.
    EXPECT_FALSE(Go("/Canvas/Max")->activeSelf());

    Restart();
    EXPECT_EQ(Get<CounterScriptableObject>("/Storage")->LevelIndex(), 2);
    EXPECT_EQ(stack()->Capacity(), 5);
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(CardLabel(stationA(), 1, "Level"), "2");
    EXPECT_EQ(CardLabel(stationB(), 1, "Level"), "2");
}

}  // namespace
}  // namespace minetest
