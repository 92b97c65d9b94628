// Leaving: the building's path ends in LeaveArea, then the leaving point, a spawn point and the
// pool. A returned figure has nothing left running on it; returning it twice changes nothing.
#include "tests/customers/CustomerFixture.h"

using namespace custtest;
using eng::Vec3;

namespace {

class Leaving : public CustomerScene {};

TEST_F(Leaving, LeaveAreaWalksToTheLeavingPointThenASpawnPointThenIntoThePool) {
    CustomerController* c = Spawn();
    world.RunSeconds(0.2);
    c->hasEnteredArea = true;
    c->ChangeMovementState(E_CustomerMovementState::inBuilding);
    c->transform()->SetPosition({0, 0, -2});
    // What a visitor manager does at the end of its leave path.
    int paid = 0;
    c->onCompletePath.Set([c] { c->LeaveArea(); });
    c->onCompletePath.Add([&] { paid++; });
    c->MoveTo({0, 0, -4}, eng::Identity());
    world.RunSeconds(1.1);
    EXPECT_EQ(paid, 1);
    ASSERT_TRUE(c->IsWalking());

    // 8 units to the leaving point at speed 2, then on to a spawn point.
    float closest = 1e9f;
    for (int f = 0; f < 60 * 5; f++) {
        world.Frame(kDt);
        closest = std::min(closest, FlatDistance(c->transform()->position(), {0, 0, -12}));
    }
    EXPECT_LT(closest, 0.06f);
    EXPECT_TRUE(c->IsWalking()) << "on to a spawn point";
    EXPECT_GT(FlatDistance(c->transform()->position(), {0, 0, -12}), 1.0f);
    EXPECT_EQ(Spawned(), 1);

    world.RunSeconds(8);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Spawned(), 0);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(Pooled(), 1);
    EXPECT_EQ(c->transform()->parent(), eng::ObjectPool::Get().transform());
    const float x = c->transform()->position().x;
    EXPECT_TRUE(std::abs(x - 10) < 0.06f || std::abs(x + 10) < 0.06f) << x;
}

TEST_F(Leaving, AReturnedCustomerHasNoWalkWaitOrTurnLeft) {
    CustomerController* c = Spawn();
    world.RunSeconds(0.2);
    // Mid-walk, mid-turn, with a delayed walk pending and the camera flashing.
    c->MoveToGivenPosInOrderWithDelay({{40, 0, 40}}, {eng::Identity()}, 0.5f);
    c->MoveTo({-5, 0, -20}, eng::Euler(Vec3(0, 120, 0)));
    c->ChangeActionState(E_CustomerActionState::camera);
    world.RunFrames(3);
    ASSERT_TRUE(eng::Tweens::IsTweening(c->transform()));
    const size_t tasksBefore = world.RunningTaskCount();
    ASSERT_GE(tasksBefore, 3u);

    c->OnLeave();
    EXPECT_FALSE(eng::Tweens::IsTweening(c->transform()));
    EXPECT_FALSE(c->IsWalking());
    EXPECT_EQ(world.RunningTaskCount(), 0u);
    const Vec3 at = c->transform()->localPosition;
    const eng::Quat facing = c->transform()->localRotation;
    world.RunSeconds(2);
    EXPECT_EQ(c->transform()->localPosition, at);
    EXPECT_EQ(c->transform()->localRotation, facing);

    // Used again: it stands as the spawn placed it, and no old turn takes it over.
    CustomerController* again = Spawn();
    ASSERT_EQ(again, c);
    const eng::Quat spawnFacing = again->transform()->rotation();
    world.RunFrames(3);
    EXPECT_LT(YawGap(Yaw(again->transform()->rotation()), Yaw(spawnFacing)), 1e-3f);
}

TEST_F(Leaving, ASecondReturnIsIgnored) {
    CustomerController* c = Spawn();
    CustomerController* other = Spawn();
    world.RunSeconds(0.2);
    c->OnLeave();
    c->OnLeave();
    c->ReturnToPool();
    EXPECT_EQ(Pooled(), 1);
    EXPECT_EQ(Spawned(), 1);
    EXPECT_EQ(manager->spawnedCustomers[0].Get(), other);

    // Two spawns get two figures, not the same one twice.
    CustomerController* a = Spawn();
    CustomerController* b = Spawn();
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(Out(), 3);
}

TEST_F(Leaving, AFigureReturnedBeforeItsHandOverIsNotSentToTheLine) {
    CustomerController* c = Spawn();
    c->OnLeave();
    world.RunSeconds(0.5);
    EXPECT_TRUE(line->customersInLine.empty());
    EXPECT_FALSE(c->gameObject()->activeSelf());
}

TEST_F(Leaving, WithoutALeavingPointOrSpawnPointsTheChainStillEndsInThePool) {
    manager->leavingPoint = nullptr;
    CustomerController* c = Spawn();
    world.RunSeconds(0.2);
    manager->spawnPoints.clear();
    c->LeaveArea();
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(Spawned(), 0);
}

}  // namespace
