// The mine upgrade station: opening by standing still, prices from the mine's cost lists, levels
// and their effects on the workers and the depot, and what a restart brings back.
#include "tests/island_mines/MinesFixture.h"

namespace minetest {
namespace {

class MineStation : public MinesTest {};

TEST_F(MineStation, SpeedPricesFollowTheListAndItsLastEntryRepeatsUntilMaxed) {
    SaveBoughtMine(0, 1, 1, 90);
    Start();
    OpenStation("/MineStation", mineStation());
    struct Step {
        const char* shownPrice;
        int moneyAfter;
        int levelAfter;
        const char* priceAfter;
    } steps[] = {{"10$", 80, 2, "20$"}, {"20$", 60, 3, "30$"}, {"30$", 30, 4, "30$"}, {"30$", 0, 5, "MAXED"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.levelAfter);
        EXPECT_EQ(CardLabel(mineStation(), 0, "Price"), s.shownPrice);
        Tap(Card(mineStation(), 0));
        EXPECT_EQ(wallet()->money, s.moneyAfter);
        EXPECT_EQ(mine()->speedLevel, s.levelAfter);
        EXPECT_EQ(CardLabel(mineStation(), 0, "Level"), std::to_string(s.levelAfter));
        EXPECT_EQ(CardLabel(mineStation(), 0, "Price"), s.priceAfter);
        // Every worker gets the level-up burst, also once no new worker is left to show.
        for (int i : {1, 2})
            EXPECT_FALSE(worker(i)->GetComponentsInChildren<eng::ParticleEmitter>().empty()) << "worker " << i;
        for (int i : {1, 2})
            EXPECT_NEAR(worker(i)->animator->GetFloat("workSpeed"), WorkerAnimatorController::WorkSpeedFor(s.levelAfter),
                        1e-5f);
    }
    EXPECT_NEAR(WorkerAnimatorController::WorkSpeedFor(8), 8.0f, 1e-5f);
    // The second worker showed with level 2; both were kept.
    EXPECT_TRUE(worker(2)->gameObject()->activeInHierarchy());
    EXPECT_EQ(mine()->speedCostIndex, 2);
    // The storage card did not change.
    EXPECT_EQ(CardLabel(mineStation(), 1, "Level"), "1");
    EXPECT_EQ(CardLabel(mineStation(), 1, "Price"), "15$");

    const size_t failures = Presets(eng::HapticPreset::Failure);
    wallet()->AddMoney(100);
    Tap(Card(mineStation(), 0));
    EXPECT_EQ(wallet()->money, 100);
    EXPECT_EQ(mine()->speedLevel, 5);
    EXPECT_EQ(Presets(eng::HapticPreset::Failure), failures + 1);

    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(file.currentPlayerMoney, 100);
    EXPECT_EQ(MineRecord(file, "mine-1")->speedLevel, 5);
    EXPECT_EQ(MineRecord(file, "mine-1")->speedCost, 2);
}

TEST_F(MineStation, AWalletWithExactlyThePriceIsLeftAtZeroAndAShortOneIsRefused) {
    SaveBoughtMine(0, 1, 1, 14);
    Start();
    OpenStation("/MineStation", mineStation());
    Tap(Card(mineStation(), 1));  // storage costs 15
    EXPECT_EQ(wallet()->money, 14);
    EXPECT_EQ(mine()->storageLevel, 1);
    EXPECT_EQ(Presets(eng::HapticPreset::Failure), 1u);
    Tap(Card(mineStation(), 0));  // speed costs 10
    EXPECT_EQ(wallet()->money, 4);
    EXPECT_EQ(CardLabel(mineStation(), 0, "Price"), "20$");
    wallet()->AddMoney(16);
    Tap(Card(mineStation(), 0));
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(mine()->speedLevel, 3);
}

TEST_F(MineStation, AStorageUpgradeMakesRoomAndRestartsAFullDepot) {
    SaveBoughtMine(13, 1, 1, 100);
    Start();
    ASSERT_EQ(WorkState(1), 0);
    OpenStation("/MineStation", mineStation());
    const size_t effects = w->FindObjectsOfType<eng::ParticleEmitter>().size();
    Tap(Card(mineStation(), 1));
    EXPECT_EQ(mine()->storageLevel, 2);
    EXPECT_EQ(depot()->Capacity(), 16);
    EXPECT_EQ(WorkState(1), 1);
    EXPECT_EQ(w->FindObjectsOfType<eng::ParticleEmitter>().size(), effects + 1);
    EXPECT_EQ(CardLabel(mineStation(), 1, "Price"), "25$");
    // The list has two prices: the second repeats.
    Tap(Card(mineStation(), 1));
    EXPECT_EQ(wallet()->money, 100 - 15 - 25);
    EXPECT_EQ(CardLabel(mineStation(), 1, "Price"), "25$");
    EXPECT_EQ(mine()->storageCostIndex, 1);
}

TEST_F(MineStation, ARestartShowsTheRaisedLevelAndTheNextPrice) {
    SaveBoughtMine(0, 1, 1, 100);
    Start();
    OpenStation("/MineStation", mineStation());
    Tap(Card(mineStation(), 0));
    Tap(Card(mineStation(), 1));
    Restart();
    EXPECT_EQ(mine()->speedLevel, 2);
    EXPECT_EQ(mine()->storageLevel, 2);
    EXPECT_EQ(wallet()->money, 75);
    EXPECT_EQ(CardLabel(mineStation(), 0, "Level"), "2");
    EXPECT_EQ(CardLabel(mineStation(), 0, "Price"), "20$");
    EXPECT_EQ(CardLabel(mineStation(), 1, "Level"), "2");
    EXPECT_EQ(CardLabel(mineStation(), 1, "Price"), "25$");
    EXPECT_TRUE(worker(2)->gameObject()->activeInHierarchy());
}

TEST_F(MineStation, OpensOnlyForAPlayerWhoStopsAndStaysThroughTheFill) {
    SaveBoughtMine(0);
    Start();
    UpgradeManagerIndividual* s = mineStation();
    eng::GameObject* panel = s->upgradeCanvas->gameObject();

    // Walking straight through the zone never opens it.
    ASSERT_TRUE(WalkTo(Pos("/MineStation") + eng::Vec3(-3, 0, 0)));
    Frames(40);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(s->openState);

    // Stopping just inside, then walking off before the 0.3 s fill ends: the fill is cancelled and
    // the panel stays closed after the player has gone.
    ASSERT_TRUE(WalkTo(Pos("/MineStation") + eng::Vec3(0, 0, -3)));
    input.axes = {0, 1};
    FramesUntil([&] { return PlayerDriver::PlayerPosition().z > -1.2f; }, 120);
    input.axes = {0, 0};
    FramesUntil([&] { return !s->openState; }, 10);
    ASSERT_TRUE(s->IsFilling());
    input.axes = {0, -1};
    const int out = FramesUntil([&] { return s->openState; }, 30);
    EXPECT_LT(out, 12);  // well within the fill
    EXPECT_FALSE(s->IsFilling());
    EXPECT_FLOAT_EQ(s->fillImage->fillAmount, 0);
    const eng::Vec3 away = Pos("/MineStation") + eng::Vec3(0, 0, -3);
    ASSERT_TRUE(WalkTo(away));
    Frames(60);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(s->fillImage->fillAmount, 0);

    // Standing still through the fill opens it: 0.3 s of fill, then 0.15 s of fade.
    ASSERT_TRUE(WalkTo(Pos("/MineStation")));
    const int frames = FramesUntil([&] { return s->upgradeCanvas->alpha >= 1; }, 120);
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 30);
    EXPECT_FLOAT_EQ(s->fillImage->fillAmount, 1);
    // Moving about inside and stopping again does not replay the fill.
    ASSERT_TRUE(WalkTo(Pos("/MineStation") + eng::Vec3(0.5f, 0, 0.5f), 0.2f));
    EXPECT_FALSE(s->IsFilling());
    EXPECT_FALSE(s->openState);

    // Leaving fades it out and hides it.
    ASSERT_TRUE(WalkTo(away));
    Frames(12);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(s->upgradeCanvas->alpha, 0);
    EXPECT_TRUE(s->openState);
}

}  // namespace
}  // namespace minetest
