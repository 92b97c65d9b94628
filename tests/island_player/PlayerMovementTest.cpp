// Walking and riding as a thumb on the joystick drives them: the speed rule, facing, the walk
// parameter, releasing, and the joystick switched off by code.
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "tests/island_player/IslandFixture.h"

using namespace iptest;
using eng::Vec3;

namespace {

// Turns local +Z into world space. Under a unit rotation the result has length 1, so the tests can
// take its distance from a normalized direction and expect 0.
Vec3 Forward(eng::Transform* t) { return t->rotation() * Vec3(0, 0, 1); }

// Pushes the stick, lets the body settle on the new velocity, then measures how far it goes per
// physics step.
float MeasuredSpeed(eng::World& world, eng::Transform* body, int frames) {
    // Three frames pass before the first reading, so the run-up from the old velocity is not
    // averaged into the result.
    world.RunFrames(3, kDt);
    const Vec3 p0 = body->position();
    const int64_t s0 = eng::Time::fixedStepCount();
    world.RunFrames(frames, kDt);
    // Counts the physics steps that really ran instead of assuming one per frame. The body moves
    // only in steps, so dividing by frame time would skew the speed whenever steps and frames do
    // not line up. At least one step must fall in the run, or the division is by zero.
    const auto steps = static_cast<float>(eng::Time::fixedStepCount() - s0);
    return glm::length(body->position() - p0) / (steps * eng::Time::fixedDeltaTime());
}

}  // namespace

class PlayerMovement : public Island {};

TEST_F(PlayerMovement, SpeedIsBaseSpeedPlusLevelBonusOnFootAndRiding) {
    struct Case {
        int level;
        bool ride;
        float speed;
    };
    // The expected speeds are a base of 5 on foot or 11 riding, plus 0.12 per level. Level 6
    // riding gives 11 + 6 * 0.12 = 11.72, and level 1 on foot gives 5 + 0.12 = 5.12.
    for (Case c : {Case{1, false, 5.12f}, Case{6, false, 5.72f}, Case{6, true, 11.72f}, Case{1, true, 11.12f}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.ride ? " riding" : " on foot"));
        // Each case starts afresh from its own saved level. The vehicle button is a toggle, so if
        // riding carried over, the press in the last case would put the player back on foot.
        Start([&](MainSaveLoad& r) { r.speedUpgradeLevel = c.level; });
        Frames(1);
        EXPECT_EQ(counter("/Speed")->LevelIndex(), c.level);
        if (c.ride) Go("/Canvas/VehicleButton")->GetComponent<eng::Button>()->Press();
        input.axes = {0, 1};
        const float measured = MeasuredSpeed(*world, Go("/Player")->transform(), 12);
        EXPECT_NEAR(body()->SPEED, c.speed, 1e-4f);
        EXPECT_NEAR(measured, c.speed, 1e-3f);
        const Vec3 v = body()->rb->velocity;
        EXPECT_NEAR(v.x, 0, 1e-5f);
        EXPECT_EQ(v.y, 0);
        EXPECT_NEAR(v.z, c.speed, 1e-3f);
        EXPECT_NEAR(glm::distance(Forward(player()->charRoot.Get()), Vec3(0, 0, 1)), 0, 1e-5f);
    }
}

TEST_F(PlayerMovement, BoughtSpeedLevelCountsFromTheNextStep) {
    Start();
    Frames(1);
    input.axes = {1, 0};
    Frames(3);
    EXPECT_NEAR(body()->rb->velocity.x, 5.12f, 1e-4f);
    // Only the counter changes here and the body is told nothing, so 5 + 3 * 0.12 = 5.36 shows
    // that the speed is worked out again while moving.
    counter("/Speed")->SetLevelIndex(3);
    Frames(3);
    EXPECT_NEAR(body()->rb->velocity.x, 5.36f, 1e-4f);
    EXPECT_NEAR(glm::distance(Forward(player()->charRoot.Get()), Vec3(1, 0, 0)), 0, 1e-5f);
}

TEST_F(PlayerMovement, HalfADeflectionIsHalfTheSpeed) {
    Start();
    Frames(1);
    // This deflection has length 0.5, so the body moves at 2.56 in total. The facing ignores the
    // length: it is the normalized direction (0.6, 0, -0.8).
    input.axes = {0.3f, -0.4f};
    Frames(4);
    EXPECT_NEAR(body()->rb->velocity.x, 0.3f * 5.12f, 1e-4f);
    EXPECT_NEAR(body()->rb->velocity.z, -0.4f * 5.12f, 1e-4f);
    EXPECT_NEAR(glm::distance(Forward(player()->charRoot.Get()), glm::normalize(Vec3(0.3f, 0, -0.4f))), 0, 1e-5f);
}

TEST_F(PlayerMovement, NoMovementBeforeTheSceneStarts) {
    Start();
    input.axes = {0, 1};
    EXPECT_TRUE(handler()->disableMovement);
    Frames(1);  // its physics steps run before the player controller's scene start
    // Exact equality is meant: the stick has been pushed since before the first frame, so one step
    // that got through would already show here.
    EXPECT_EQ(Go("/Player")->transform()->position(), Vec3(0));
    EXPECT_FALSE(handler()->disableMovement);
    EXPECT_EQ(handler()->charRoot.Get(), player()->playerTransform.Get());
    Frames(3);
    EXPECT_GT(Go("/Player")->transform()->position().z, 0.1f);
}

TEST_F(PlayerMovement, VehicleButtonSwitchesRidingAndBack) {
    Start();
    Frames(1);
    auto* button = Go("/Canvas/VehicleButton")->GetComponent<eng::Button>();
    eng::GameObject* vehicle = player()->vehicle.Get();
    EXPECT_FALSE(vehicle->activeSelf());
    EXPECT_EQ(body()->currentSpeed, 5);

    // No frame runs between a press and its checks, so the vehicle, the animator parameter and the
    // speed must all change inside the press itself.
    button->Press();
    EXPECT_TRUE(vehicle->activeSelf());
    EXPECT_EQ(animator()->GetInteger("vehicleState"), 1);
    EXPECT_EQ(body()->currentSpeed, PlayerTrigger::kRidingSpeed);

    button->Press();
    EXPECT_FALSE(vehicle->activeSelf());
    EXPECT_EQ(animator()->GetInteger("vehicleState"), 0);
    EXPECT_EQ(body()->currentSpeed, body()->maxSpeed);
}

TEST_F(PlayerMovement, FirstIdleStepWritesTheIdleParameter) {
    Start();
    // Plants a value that is not idle. Without it, a 0 read later could be the parameter's default
    // and would not prove that anything was written.
    animator()->SetInteger("movementState", 5);
    Frames(3);
    EXPECT_EQ(animator()->GetInteger("movementState"), 0);
    EXPECT_EQ(player()->playerAnimController->animState, 0);
    EXPECT_EQ(handler()->charSpeedForAnim, 0);
}

TEST_F(PlayerMovement, LiftingTheThumbStopsAtTheNextStepAndKeepsTheFacing) {
    Start();
    Frames(2);
    input.pointer = true;
    // The finger rests here for one frame before it moves, so that the 80 units that follow count
    // as a drag from this point.
    input.pointerAt = {270, 300};
    Frames(1);
    input.pointerAt = {270 + 80, 300};  // full right
    Frames(10);
    EXPECT_EQ(handler()->charSpeedForAnim, 1);
    EXPECT_EQ(animator()->GetInteger("movementState"), 1);
    EXPECT_NEAR(body()->rb->velocity.x, 5.12f, 1e-4f);
    const eng::Quat facing = player()->charRoot->rotation();
    EXPECT_NEAR(glm::distance(Forward(player()->charRoot.Get()), Vec3(1, 0, 0)), 0, 1e-5f);

    Release();
    const int64_t s0 = eng::Time::fixedStepCount();
    // Both baselines are read after the release, so the wait below ends with the first step that
    // follows it.
    const Vec3 p0 = Go("/Player")->transform()->position();
    // Whatever frame the first step after the lift falls in, it already stops the body.
    FramesUntil([&] { return eng::Time::fixedStepCount() > s0; });
    EXPECT_EQ(body()->rb->velocity, Vec3(0));
    EXPECT_EQ(handler()->charSpeedForAnim, 0);
    EXPECT_EQ(animator()->GetInteger("movementState"), 0);
    // The step that stops the body must not carry it any further either, hence the exact
    // comparison.
    EXPECT_EQ(Go("/Player")->transform()->position(), p0);
    EXPECT_EQ(player()->charRoot->rotation(), facing);

    // Written once: later idle steps leave the parameter alone.
    animator()->SetInteger("movementState", 7);
    Frames(20);
    EXPECT_EQ(animator()->GetInteger("movementState"), 7);
    EXPECT_EQ(player()->charRoot->rotation(), facing);
}

TEST_F(PlayerMovement, SwitchingTheJoystickOffLeavesTheBodyAlone) {
    Start();
    Frames(2);
    input.pointer = true;
    input.pointerAt = {270, 300};
    Frames(1);
    input.pointerAt = {270, 300 + 80};  // full up
    Frames(5);
    ASSERT_NEAR(body()->rb->velocity.z, 5.12f, 1e-4f);

    player()->HideVehicleUi();
    auto* stick = Go("/Joystick")->GetComponent<eng::Joystick>();
    EXPECT_FALSE(stick->visible());
    // The stick reads 0 although the finger is still down, yet the body keeps its velocity below.
    // Switched off therefore differs from released: a released stick would stop the body.
    EXPECT_EQ(stick->Vertical(), 0);
    const float z0 = Go("/Player")->transform()->position().z;
    Frames(12);
    // Nothing steers it, nothing stops it.
    EXPECT_NEAR(body()->rb->velocity.z, 5.12f, 1e-4f);
    // 12 frames are about 0.2 s, or 1.02 units at 5.12. The bound of 0.8 leaves room for a step
    // that falls just outside the window.
    EXPECT_GT(Go("/Player")->transform()->position().z, z0 + 0.8f);
    EXPECT_EQ(handler()->charSpeedForAnim, 1);

    // Back on, with the same finger still down: the input stays released until it lifts.
    player()->UnhideVehicleUi();
    const int64_t s0 = eng::Time::fixedStepCount();
    FramesUntil([&] { return eng::Time::fixedStepCount() > s0; });
    EXPECT_EQ(body()->rb->velocity, Vec3(0));
    EXPECT_EQ(handler()->charSpeedForAnim, 0);
}

TEST_F(PlayerMovement, WalkClipEventLeavesDustAtTheCharacter) {
    Start();
    input.axes = {0, 1};
    Frames(10);
    const Vec3 at = player()->charRoot->position();
    // The event is called by hand and no frame runs before the search, so the dust can be compared
    // exactly with the position read above.
    Go("/Player/Char")->GetComponent<PlayerAnimationEventController>()->OnAnimationEvent("SpawnFootstepParticle");
    int dust = 0;
    for (auto& go : world->objects())
        if (go->name == "Dust" && go->activeSelf() && !go->IsDestroyPending()) {
            dust++;
            EXPECT_EQ(go->transform()->position(), at);
        }
    EXPECT_EQ(dust, 1);
}
