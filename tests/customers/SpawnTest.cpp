// Spawning: nothing before a building is in service, random intervals, the cap by the number of
// buildings (a short cap list going on with its last entry), and the hand-over to the line.
#include "tests/customers/CustomerFixture.h"

using namespace custtest;

namespace {

class Spawning : public CustomerScene {
protected:
    // Runs `seconds` and gives the frames at which the spawned count rose.
    std::vector<int64_t> RunCountingSpawns(double seconds) {
        std::vector<int64_t> frames;
        int before = Spawned();
        const int64_t n = static_cast<int64_t>(std::llround(seconds / kDt));
        for (int64_t i = 0; i < n; i++) {
            world.Frame(kDt);
            if (Spawned() > before) frames.push_back(eng::Time::frameCount());
            before = Spawned();
        }
        return frames;
    }
};

TEST_F(Spawning, NoBuildingInServiceNoCustomerEver) {
    world.RunSeconds(600);
    EXPECT_EQ(Spawned(), 0);
    EXPECT_EQ(Out(), 0);
    EXPECT_EQ(manager->spawnTimer, 0.0f) << "the timer does not run";
}

TEST_F(Spawning, TheFirstCustomerComesTheFirstWaitAfterTheFirstBuildingAndThenAtRandomIntervals) {
    const float firstWait = manager->currentWait;
    EXPECT_GE(firstWait, manager->minWait);
    EXPECT_LE(firstWait, manager->maxWait);
    world.RunSeconds(5);
    OpenBuildings(1);
    const int64_t opened = eng::Time::frameCount();
    const auto frames = RunCountingSpawns(7);
    ASSERT_EQ(frames.size(), 3u);  // the cap of one building
    EXPECT_NEAR(static_cast<double>(frames[0] - opened) * kDt, firstWait, kDt + 1e-4);
    for (size_t i = 1; i < frames.size(); i++) {
        const double gap = static_cast<double>(frames[i] - frames[i - 1]) * kDt;
        EXPECT_GE(gap, manager->minWait - 1e-4);
        EXPECT_LE(gap, manager->maxWait + kDt + 1e-4);
    }
}

TEST_F(Spawning, EachSpawnComesOnTheFrameItsWaitsAddUpTo) {
    // Restarting at zero after each spawn lost the frame's overshoot every time, so the spawns fell
    // further behind the waits drawn, half a frame each on average.
    OpenBuildings(3);
    const int64_t opened = eng::Time::frameCount();
    const int64_t dt = eng::Time::ToTicks(kDt);
    int64_t due = 0;  // ticks of the waits that ended
    int spawned = Spawned();
    for (int f = 0; f < 15 * 60 && Spawned() < 6; f++) {
        const float wait = manager->currentWait;
        world.Frame(kDt);
        if (Spawned() == spawned) continue;
        spawned = Spawned();
        due += eng::Time::ToTicks(wait);
        EXPECT_EQ(eng::Time::frameCount() - opened, (due + dt - 1) / dt) << "spawn " << spawned;
    }
    EXPECT_EQ(Spawned(), 6);
}

TEST_F(Spawning, TheCapGrowsWithBuildingsAndTheSeventhWaitsForAReturn) {
    OpenBuildings(1);
    world.RunSeconds(60);
    EXPECT_EQ(Spawned(), 3);
    OpenBuildings(2);
    OpenBuildings(2);  // no duplicates
    EXPECT_EQ(manager->availableBuildings.size(), 2u);
    world.RunSeconds(60);
    EXPECT_EQ(Spawned(), 6);
    EXPECT_EQ(Out(), 6);
    world.RunSeconds(60);
    EXPECT_EQ(Spawned(), 6) << "checks at the cap spawn nobody";

    // One goes home: the next check after it brings a seventh figure out of the pool.
    CustomerController* gone = manager->spawnedCustomers.front().Get();
    gone->OnLeave();
    EXPECT_EQ(Spawned(), 5);
    EXPECT_EQ(Pooled(), 1);
    world.RunSeconds(manager->maxWait + 0.1);
    EXPECT_EQ(Spawned(), 6);
    EXPECT_EQ(Pooled(), 0) << "the returned figure is used again";
}

TEST_F(Spawning, MoreBuildingsThanCapsGoOnWithTheLastCap) {
    // A list built in code may be short; a scene's cannot.
    manager->customerSpawnCountPerBuildingAvailable = {3, 6};
    OpenBuildings(3);
    EXPECT_EQ(manager->CurrentCap(), 6);
    world.RunSeconds(120);
    EXPECT_EQ(Spawned(), 6);

    struct Case {
        std::vector<int> caps;
        int buildings;
        int cap;
    } cases[] = {{{}, 2, 0}, {{4}, 1, 4}, {{4}, 3, 4}, {{2, 5, 9}, 2, 5}, {{2, 5, 9}, 3, 9}, {{2, 5, 9}, 0, 0}};
    for (const Case& k : cases) {
        CustomerManager m;
        m.customerSpawnCountPerBuildingAvailable = k.caps;
        for (int i = 0; i < k.buildings; i++) m.availableBuildings.emplace_back(Building(i == 0 ? "Igloo A" : i == 1 ? "Igloo B" : "Igloo C"));
        EXPECT_EQ(m.CurrentCap(), k.cap) << k.caps.size() << " caps, " << k.buildings << " buildings";
    }
}

TEST_F(Spawning, ASpawnStandsAtItsPointUnderTheParentAndWalksToTheLineATenthLater) {
    CustomerController* c = Spawn();
    ASSERT_NE(c, nullptr);
    const eng::Vec3 p = c->transform()->position();
    eng::Transform* point = FlatDistance(p, {-10, 0, 0}) < 1e-4f ? world.Find("/Spawn1")->transform()
                                                                   : world.Find("/Spawn2")->transform();
    EXPECT_LT(FlatDistance(p, point->position()), 1e-4f);
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), Yaw(point->rotation())), 1e-3f);
    EXPECT_EQ(c->transform()->parent(), world.Find("/Customers")->transform());
    EXPECT_EQ(c->targetLine.Get(), line);
    EXPECT_EQ(manager->spawnedCustomers.size(), 1u);
    EXPECT_TRUE(line->customersInLine.empty());

    world.RunFrames(5);
    EXPECT_TRUE(line->customersInLine.empty());
    EXPECT_FALSE(c->IsWalking());
    world.RunFrames(2);  // 0.1 s
    ASSERT_EQ(line->customersInLine.size(), 1u);
    EXPECT_TRUE(c->IsWalking());
    EXPECT_EQ(MovementParam(c), 1);
}

TEST_F(Spawning, SpawnPointsAndTemplatesAreDrawnUniformly) {
    int left = 0;
    for (int i = 0; i < 200; i++) {
        CustomerController* c = Spawn();
        left += c->transform()->position().x < 0 ? 1 : 0;
        c->OnLeave();
    }
    EXPECT_GT(left, 70);
    EXPECT_LT(left, 130);
    EXPECT_EQ(Pooled(), 1) << "one figure serves every spawn when each goes back before the next";
}

}  // namespace
