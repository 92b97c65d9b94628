// The mine depot: where cubes lie, when it is full, and the hand-over into the player's stack.
#include "tests/island_mines/MinesFixture.h"

namespace minetest {
namespace {

class Depot : public MinesTest {};

// Row 2, column 2, spacing 1, layer height 0.1: a row fills x 1 then 0, rows go along -z, and every
// four cubes start a layer 0.1 higher.
const eng::Vec3 kGrid[] = {{1, 0, 0}, {0, 0, 0}, {1, 0, -1}, {0, 0, -1}, {1, 0.1f, 0}, {0, 0.1f, 0}};

void ExpectGrid(IceMineDepot* d, int n) {
    ASSERT_GE(d->Count(), n);
    for (int i = 0; i < n; i++) {
        const eng::Vec3 p = d->collectibles[static_cast<size_t>(i)]->transform()->localPosition;
        EXPECT_NEAR(glm::distance(p, kGrid[i]), 0.0f, 1e-4f) << "cube " << i << " at " << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(Depot, RestoredAndCutCubesTakeTheSameGridPlaces) {
    SaveBoughtMine(6);
    Start(QuietScene());
    ExpectGrid(depot(), 6);

    // Cut cubes jump into the same places.
    SaveBoughtMine(0, 2);
    Start();
    FramesUntil([&] { return depot()->Count() == 6; }, 600);
    Frames(31);  // the last jump lasts 0.5 s
    ExpectGrid(depot(), 6);
    EXPECT_EQ(depot()->collectibles[0]->transform()->parent(), depot()->placementPoint.Get());
}

TEST_F(Depot, CountsUpToItsCapacityThenReadsFullAndStopsTheWorkers) {
    // One worker: the cubes come one at a time.
    SaveBoughtMine(0);
    Start();
    // Every change of the depot is in the file at once.
    for (int n : {1, 5, 12}) {
        FramesUntil([&] { return depot()->Count() == n; }, 900);
        ASSERT_EQ(depot()->Count(), n);
        EXPECT_EQ(mine()->savedIceCubeCount, n);
        EXPECT_EQ(MineRecord(ReadSaveFile(), "mine-1")->iceCubeCount, n);
        EXPECT_EQ(DepotText(), std::to_string(n) + "/13");
        EXPECT_EQ(WorkState(1), 1);
    }
    FramesUntil([&] { return depot()->Count() == 13; }, 300);
    EXPECT_EQ(DepotText(), "Full");
    EXPECT_EQ(WorkState(1), 0);
    EXPECT_EQ(WorkState(2), 0);
    EXPECT_EQ(MineRecord(ReadSaveFile(), "mine-1")->iceCubeCount, 13);
    // A cut the work clip still delivers is dropped.
    depot()->parentIceMine->minerAnimators[0]->SpawnIceCube();
    Frames(120);
    EXPECT_EQ(depot()->Count(), 13);
    EXPECT_EQ(MineRecord(ReadSaveFile(), "mine-1")->iceCubeCount, 13);
}

TEST_F(Depot, HandsOneCubeEveryTenthOfASecondTopFirstUntilTheStackIsFull) {
    SaveBoughtMine(5);
    Start(QuietScene());
    ASSERT_EQ(stack()->Capacity(), 3);
    std::vector<CollectibleIce*> pile;
    for (auto& c : depot()->collectibles) pile.push_back(c.Get());

    std::vector<int64_t> taken;
    input.axes = {0, 0};
    const eng::Vec3 at = Pos("/Mines/Mine1/Depot");
    int count = depot()->Count();
    for (int i = 0; i < 600 && !depot()->ifPossibleCollectableTake; i++) {
        eng::Vec3 d = at - PlayerDriver::PlayerPosition();
        input.axes = glm::normalize(eng::Vec2(d.x, d.z));
        Frames(1);
    }
    input.axes = {0, 0};
    for (int i = 0; i < 60; i++) {
        if (depot()->Count() != count) {
            count = depot()->Count();
            taken.push_back(eng::Time::frameCount());
        }
        Frames(1);
    }
    ASSERT_EQ(taken.size(), 3u);
    for (size_t i = 1; i < taken.size(); i++) {
        EXPECT_GE(taken[i] - taken[i - 1], 6);
        EXPECT_LE(taken[i] - taken[i - 1], 7);
        // The hand-over's timer carries its overshoot: restarted at a tenth after each cube it lost
        // a seventh frame every time.
        EXPECT_EQ(taken[i] - taken[i - 1], 6) << "a tenth of a second at 60 frames a second";
    }
    EXPECT_EQ(depot()->Count(), 2);
    ASSERT_EQ(stack()->collectables.size(), 3u);
    EXPECT_EQ(stack()->collectables[0].Get(), pile[4]);
    EXPECT_EQ(stack()->collectables[2].Get(), pile[2]);
    EXPECT_TRUE(Go("/Canvas/Max")->activeSelf());
    EXPECT_EQ(DepotText(), "2/13");
    EXPECT_EQ(MineRecord(ReadSaveFile(), "mine-1")->iceCubeCount, 2);

    // Walking off stops the hand-over and hides the full-stack marker at once.
    ASSERT_TRUE(WalkTo(at + eng::Vec3(0, 0, -4)));
    EXPECT_FALSE(depot()->ifPossibleCollectableTake);
    EXPECT_FALSE(Go("/Canvas/Max")->activeSelf());
}

TEST_F(Depot, TakingACubeFromAFullDepotRestartsTheWorkersAtOnce) {
    SaveBoughtMine(13);
    Start();
    ASSERT_EQ(WorkState(1), 0);
    const eng::Vec3 at = Pos("/Mines/Mine1/Depot");
    for (int i = 0; i < 600 && depot()->Count() == 13; i++) {
        eng::Vec3 d = at - PlayerDriver::PlayerPosition();
        input.axes = glm::normalize(eng::Vec2(d.x, d.z));
        Frames(1);
    }
    ASSERT_EQ(depot()->Count(), 12);
    EXPECT_EQ(WorkState(1), 1);
    EXPECT_EQ(DepotText(), "12/13");
}

TEST_F(Depot, AFullStackLeavesTheDepotAsItIs) {
    SaveBoughtMine(4);
    Start(QuietScene());
    ASSERT_TRUE(WalkTo(Pos("/Mines/Mine1/Depot")));
    FramesUntil([&] { return stack()->CheckIfStacksFull(); }, 120);
    const int left = depot()->Count();
    Frames(60);
    EXPECT_EQ(depot()->Count(), left);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(Go("/Canvas/Max")->activeSelf());
}

}  // namespace
}  // namespace minetest
