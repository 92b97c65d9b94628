// Walking a path: straight legs at constant speed, turns toward each leg and to each waypoint's
// facing, completion and start callbacks, walks that replace walks.
#include <cmath>

#include "tests/customers/CustomerFixture.h"

using namespace custtest;
using eng::Euler;
using eng::Quat;
using eng::Vec3;

namespace {

class Walk : public ::testing::Test {
protected:
    eng::World world;
    void SetUp() override { eng::Random::InitState(11); }
};

TEST_F(Walk, LegsTakeTheirLengthOverSpeedAndCallbacksRunOnceAtTheEnd) {
    // Legs of 4, 2 and 0 at speed 2: about 2 s, 1 s and no time.
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 2);
    int completed = 0;
    int movementAtCompletion = -1;
    c->onCompletePath.Set([&] {
        completed++;
        movementAtCompletion = MovementParam(c);
    });
    c->MoveToGivenPosInOrder({{4, 0, 0}, {4, 0, 2}, {4, 0, 2}},
                             {Euler(Vec3(0, 10, 0)), Euler(Vec3(0, 20, 0)), Euler(Vec3(0, -135, 0))});
    EXPECT_EQ(MovementParam(c), 1);
    EXPECT_TRUE(c->IsWalking());

    world.RunSeconds(1.0);
    EXPECT_NEAR(c->transform()->position().x, 2.0f, 0.1f);
    EXPECT_NEAR(c->transform()->position().z, 0.0f, 1e-4f);
    // Turned toward the first leg (+x is a yaw of 90) within 0.25 s.
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), 90), 0.5f);

    world.RunSeconds(1.5);  // 2.5 s: on the second leg, heading +z
    EXPECT_NEAR(c->transform()->position().x, 4.0f, 0.1f);
    EXPECT_NEAR(c->transform()->position().z, 1.0f, 0.15f);
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), 0), 0.5f);
    EXPECT_EQ(completed, 0);

    world.RunSeconds(0.4);  // 2.9 s: not yet done
    EXPECT_EQ(completed, 0);
    world.RunSeconds(0.3);  // 3.2 s
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(movementAtCompletion, 0);
    EXPECT_FALSE(c->IsWalking());
    EXPECT_NEAR(c->transform()->position().z, 2.0f, 0.05f);
    world.RunSeconds(1.0);
    EXPECT_EQ(completed, 1);
    // The zero leg played only its turn: the last waypoint's facing.
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), -135), 0.5f);
}

TEST_F(Walk, TurnsTakeTheShortWayAndOnlyTheYawOfTheLeg) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 4);
    c->transform()->SetRotation(Euler(Vec3(0, 170, 0)));
    // Uphill leg toward -z and a bit of -x: the facing is level, pitch dropped.
    c->MoveTo({-0.5f, 3, -4}, Euler(Vec3(0, 170, 0)));
    world.RunFrames(8);  // half of the 0.25 s turn
    const float target = Yaw(Euler(Vec3(0, glm::degrees(std::atan2(-0.5f, -4.0f)), 0)));
    const float now = Yaw(c->transform()->rotation());
    // From 170 to about -173 the short way passes 180, never 0.
    EXPECT_GT(std::abs(now), 165.0f);
    world.RunFrames(10);
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), target), 0.5f);
    const Vec3 up = c->transform()->rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);
}

TEST_F(Walk, ZeroAndTinyLegsAreNotTurnedTowardAndLeaveNoNaN) {
    // Standing on the destination already, or a hair away: the facing of such a leg means
    // nothing, so only the waypoint's own facing is played.
    struct Case {
        const char* name;
        Vec3 destination;
    } cases[] = {{"same point", {1, 0, 1}}, {"a hair away", {1 + 1e-5f, 0, 1}}, {"nearly the same", {1, 0, 1 + 5e-4f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CustomerController* c = MakeWalker(world, {1, 0, 1});
        c->transform()->SetRotation(Euler(Vec3(0, 40, 0)));
        int done = 0;
        c->onCompletePath.Set([&] { done++; });
        c->MoveTo(k.destination, Euler(Vec3(0, -60, 0)));
        EXPECT_EQ(done, 0) << "completed inside the call that started it";
        world.RunFrames(1);
        EXPECT_EQ(done, 1);
        // Still the old heading before the waypoint's turn gets going: no turn toward the leg.
        EXPECT_TRUE(eng::IsFinite(c->transform()->rotation()));
        EXPECT_TRUE(eng::IsFinite(c->transform()->position()));
        world.RunSeconds(0.3);
        EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), -60), 0.5f);
        EXPECT_TRUE(eng::IsFinite(c->transform()->rotation()));
        c->gameObject()->SetActive(false);
    }
    // A leg straight up has a length to walk but no heading: the customer keeps facing its way.
    CustomerController* c = MakeWalker(world, {1, 0, 1}, 2);
    c->transform()->SetRotation(Euler(Vec3(0, 40, 0)));
    c->MoveTo({1, 2, 1}, Euler(Vec3(0, -60, 0)));
    world.RunSeconds(0.5);
    EXPECT_NEAR(c->transform()->position().y, 1.0f, 0.05f);
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), 40), 0.01f);
    world.RunSeconds(0.8);
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), -60), 0.5f);
}

TEST_F(Walk, AnEmptyPathEndsAtTheEndOfTheFrameStanding) {
    CustomerController* c = MakeWalker(world);
    int done = 0;
    c->onCompletePath.Set([&] { done++; });
    c->MoveToGivenPosInOrder({}, {});
    EXPECT_EQ(done, 0);
    EXPECT_EQ(MovementParam(c), 1);
    world.Frame(kDt);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(MovementParam(c), 0);
}

TEST_F(Walk, EmptyWalksStartedFromTheirOwnCallbackTakeAFrameEach) {
    // Two customers' callbacks that start empty walks again would otherwise loop forever in one call.
    CustomerController* c = MakeWalker(world);
    int done = 0;
    c->onCompletePath.Set([&] {
        done++;
        c->MoveToGivenPosInOrder({}, {});
    });
    c->MoveToGivenPosInOrder({}, {});
    world.RunFrames(5);
    EXPECT_EQ(done, 5);
}

TEST_F(Walk, AWalkStartedInACompletionCallbackIsStoppedByTheNextMoveTo) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 2);
    int secondDone = 0;
    c->onCompletePath.Set([&] {
        c->onCompletePath.Set([&] { secondDone++; });
        c->MoveTo({0, 0, 10}, eng::Identity());
    });
    c->MoveTo({2, 0, 0}, eng::Identity());
    world.RunSeconds(1.5);  // the first walk ended at 1 s; the second runs toward z = 10
    ASSERT_TRUE(c->IsWalking());
    const float zBefore = c->transform()->position().z;
    EXPECT_GT(zBefore, 0.5f);

    c->onCompletePath.Clear();
    c->MoveTo({-3, 0, zBefore}, eng::Identity());
    world.RunSeconds(3);
    EXPECT_EQ(secondDone, 0);
    EXPECT_NEAR(c->transform()->position().x, -3.0f, 0.1f);
    EXPECT_NEAR(c->transform()->position().z, zBefore, 0.1f) << "the callback's walk kept going";
}

TEST_F(Walk, CompletionCallbacksReplaceOrAppendAndStayForLaterWalks) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 4);
    std::vector<std::string> calls;
    c->onCompletePath.Set([&] { calls.push_back("first"); });
    c->onCompletePath.Add([&] { calls.push_back("appended"); });
    c->MoveTo({1, 0, 0}, eng::Identity());
    world.RunSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "appended"}));

    // Nobody replaced them: they run again after the next walk.
    c->MoveTo({0, 0, 0}, eng::Identity());
    world.RunSeconds(0.5);
    EXPECT_EQ(calls.size(), 4u);

    c->onCompletePath.Set([&] { calls.push_back("replaced"); });
    c->MoveTo({1, 0, 0}, eng::Identity());
    world.RunSeconds(0.5);
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back(), "replaced");
}

TEST_F(Walk, CallbackListsChangedWhileTheyRunTakeEffectNextTime) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 4);
    std::vector<std::string> calls;
    // The first callback replaces the list, the second still runs this time (a snapshot runs);
    // the replacement runs only at the end of the next walk.
    c->onCompletePath.Set([&] {
        calls.push_back("a");
        c->onCompletePath.Set([&] { calls.push_back("c"); });
    });
    c->onCompletePath.Add([&] { calls.push_back("b"); });
    c->MoveTo({1, 0, 0}, eng::Identity());
    world.RunSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    c->MoveTo({0, 0, 0}, eng::Identity());
    world.RunSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    // A start callback that adds another: the added one belongs to the walk after.
    int starts = 0, laterStarts = 0;
    c->onStartMoving.Set([&] {
        starts++;
        c->onStartMoving.Add([&] { laterStarts++; });
    });
    c->MoveTo({1, 0, 0}, eng::Identity());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(laterStarts, 0);
    c->MoveTo({0, 0, 0}, eng::Identity());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(laterStarts, 1);
    c->MoveTo({1, 0, 0}, eng::Identity());
    EXPECT_EQ(laterStarts, 1);
}

TEST_F(Walk, StartCallbacksFireForTheNextWalkOnly) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 4);
    int started = 0;
    int walkingWhenStarted = -1;
    c->onStartMoving.Set([&] {
        started++;
        walkingWhenStarted = c->IsWalking() ? 1 : 0;
    });
    EXPECT_EQ(started, 0);
    c->MoveTo({1, 0, 0}, eng::Identity());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(walkingWhenStarted, 1);
    EXPECT_TRUE(c->onStartMoving.Empty());
    c->MoveTo({2, 0, 0}, eng::Identity());
    EXPECT_EQ(started, 1);
}

TEST_F(Walk, ANewWalkReplacesTheRunningOneFromWhereTheCustomerStands) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 2);
    int firstDone = 0;
    c->onCompletePath.Set([&] { firstDone++; });
    c->MoveTo({10, 0, 0}, eng::Identity());
    world.RunSeconds(1);
    const Vec3 mid = c->transform()->position();
    c->onCompletePath.Clear();
    c->MoveTo({mid.x, 0, 2}, eng::Identity());
    world.RunSeconds(1.2);
    EXPECT_EQ(firstDone, 0);
    EXPECT_NEAR(c->transform()->position().x, mid.x, 1e-3f);
    EXPECT_NEAR(c->transform()->position().z, 2, 0.05f);
}

TEST_F(Walk, DelayedWalksWaitTheirDelayAndDoNotStopTheRunningWalkEarly) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 2);
    c->MoveToGivenPosInOrderWithDelay({{0, 0, 4}}, {eng::Identity()}, 0.5f);
    EXPECT_FALSE(c->IsWalking());
    world.RunSeconds(0.45);
    EXPECT_FALSE(c->IsWalking());
    EXPECT_EQ(c->transform()->position().z, 0.0f);
    world.RunSeconds(0.1);
    EXPECT_TRUE(c->IsWalking());
    EXPECT_EQ(MovementParam(c), 1);
    world.RunSeconds(2.1);
    EXPECT_NEAR(c->transform()->position().z, 4.0f, 0.05f);
}

TEST_F(Walk, ObjectPathsUseWorldPositionsAndTheYawOfLocalRotations) {
    CustomerController* c = MakeWalker(world, {0, 0, 0}, 4);
    eng::GameObject* parent = world.CreateGameObject("Path");
    parent->transform()->localPosition = {0, 0, 2};
    parent->transform()->localRotation = Euler(Vec3(0, 90, 0));
    eng::GameObject* a = world.CreateGameObject("A", parent->transform());
    a->transform()->localPosition = {0, 0, 1};  // world (1, 0, 2)
    a->transform()->localRotation = Euler(Vec3(30, -45, 10));
    c->MoveToGivenPosInOrderTrans(std::vector<eng::Ref<eng::GameObject>>{a});
    world.RunSeconds(1.5);
    EXPECT_NEAR(c->transform()->position().x, 1, 0.07f);
    EXPECT_NEAR(c->transform()->position().z, 2, 0.07f);
    // The local yaw alone, not the parent's turn, nor pitch or roll.
    EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), -45), 0.5f);
    EXPECT_NEAR((c->transform()->rotation() * Vec3(0, 1, 0)).y, 1.0f, 1e-4f);
}

}  // namespace
