// Procedural poses: limbs follow the animator's state, a stride keeps the walk in step with the
// ground covered, cross-fades blend, layers lay their limbs over the base, and a miswired model
// stops at load.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Pose.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Drives a small figure with an Animator and an AnimatorPose, and compares its leg and arm with
// angles worked out from the registered pose sets. The sets are registered during static
// initialisation because the scene text refers to them by name and loading stops on an unknown
// one. A test sets a parameter, plays a state or moves the figure, runs the world, and then
// settles the pose before reading local fields, which may otherwise still hold an older pose. The
// last test recomputes each limb from its motions and compares bits instead of using a tolerance.
constexpr float kDt = 1.0f / 60;

// These are indices into the limbs list of the sets below, so their order must match the order of
// the paths there.
enum { Leg, Arm };

const bool kSet = [] {
    PoseSet set;
    set.limbs = {"Leg", "Body/Arm"};
    // The 2.0 is the stride: one full leg cycle for every 2 units of ground. The states below give
    // 0 and do not depend on distance.
    set.states.push_back({"Base", "Walk", 2.0f, {{Leg, LimbMotion{.swing = {40, 0, 0}}}}});
    set.states.push_back({"Base", "Wave", 0, {{Arm, LimbMotion{.turn = {0, 0, 90}}}}});
    // Two entries on one limb add up.
    set.states.push_back({"Base", "Crouch", 0, {{Leg, LimbMotion{.turn = {-30, 0, 0}}},
                                                {Leg, LimbMotion{.offset = {0, -0.2f, 0}}}}});
    // This state belongs to a layer of its own, whose weight starts at 0 in the scene, so it shows
    // only once a test raises the weight.
    set.states.push_back({"Hold", "Hold", 0, {{Arm, LimbMotion{.turn = {-80, 0, 0}}}}});
    PoseLibrary::Register("pose-test", std::move(set));
    return true;
}();

// The parameter picks the state from Idle: 1 walks, 2 waves, 3 crouches. Wave and Crouch have no
// transitions out, so a test leaves them with Play. Only the change to Wave has a duration; the
// others are expected to be complete after one frame. Idle has no entry in the pose set and so
// shows the rest pose.
const char* kFigure = R"({"objects": [
  {"name": "Figure", "components": [
     {"type": "Animator", "controller": {
       "parameters": [{"name": "state", "type": "int"}],
       "layers": [
         {"name": "Base", "defaultState": "Idle", "states": [
           {"name": "Idle", "clip": {"length": 1}, "transitions": [
             {"to": "Walk", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 1}]},
             {"to": "Wave", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 2}], "duration": 0.5},
             {"to": "Crouch", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 3}]}]},
           {"name": "Walk", "clip": {"length": 0.5}, "transitions": [
             {"to": "Idle", "conditions": [{"parameter": "state", "mode": "equals", "threshold": 0}]}]},
           {"name": "Wave", "clip": {"length": 1}},
           {"name": "Crouch", "clip": {"length": 1}}]},
         {"name": "Hold", "weight": 0, "states": [{"name": "Hold", "clip": {"length": 1}}]}]}},
     {"type": "AnimatorPose", "animator": ".", "poses": "pose-test"}],
   "children": [
     {"name": "Leg", "position": [0, 0.5, 0], "rotation": [0, 10, 0]},
     {"name": "Body", "children": [{"name": "Arm", "position": [0.4, 1, 0]}]}]}
]})";

struct PoseTest : ::testing::Test {
    World world;
    GameObject* figure = nullptr;
    Animator* animator = nullptr;
    Transform* leg = nullptr;
    Transform* arm = nullptr;
    // One frame is run after loading, so each test starts with the animator already in Idle and
    // the limbs at rest.
    void SetUp() override {
        SceneLoader::LoadText(world, kFigure, "pose-test.json");
        figure = world.Find("/Figure");
        animator = figure->GetComponent<Animator>();
        leg = world.Find("/Figure/Leg")->transform();
        arm = world.Find("/Figure/Body/Arm")->transform();
        world.Frame(kDt);
    }
    // Poses are written when something reads a limb; these tests read the limbs' local fields.
    static const Transform& Limb(const Transform* t) {
        // Without this, a direct read of localRotation or localPosition could return the values of
        // an earlier frame.
        t->SettlePose();
        return *t;
    }
    // The limb's turn away from its rest, in degrees about x.
    float LegSwing() const { return ToEuler(glm::inverse(Euler({0, 10, 0})) * Limb(leg).localRotation).x; }
};

}  // namespace

TEST_F(PoseTest, TheWalkFollowsTheGroundCoveredNotTheClock) {
    animator->SetInteger("state", 1);
    world.Frame(kDt);
    EXPECT_NEAR(LegSwing(), 0, 1e-3f) << "no ground covered yet";
    // The two seconds are four rounds of the half-second walk clip, so legs driven by clip time
    // would have moved during the run.
    world.RunSeconds(2, kDt);
    EXPECT_NEAR(LegSwing(), 0, 1e-3f) << "walking on the spot: the clip runs, the legs wait for the ground";

    struct Case {
        float metres;  // covered since the walk began, stride 2
        float swing;
    };
    // The swing is 40 * sin(360 * metres / 2): 0.5 is a quarter cycle and gives 40, 1.0 gives 0,
    // 1.5 gives -40, and 2.5 is a quarter into the second cycle, 40 again.
    const Case cases[] = {{0.5f, 40}, {1.0f, 0}, {1.5f, -40}, {2.5f, 40}};
    float covered = 0;
    for (const Case& c : cases) {
        // (0.6, 0, 0.8) has length 1, so the figure moves by exactly the difference in metres, and
        // along both ground axes at once. Subtracting covered turns the running totals of the
        // table into steps.
        figure->transform()->localPosition += Vec3(0.6f, 0, 0.8f) * (c.metres - covered);
        covered = c.metres;
        world.Frame(kDt);
        EXPECT_NEAR(LegSwing(), c.swing, 0.05f) << c.metres << " m";
    }
    // Exact equality is meant: the walk has no offset or sway, so the position must not pick up
    // even a rounding error.
    EXPECT_EQ(Limb(leg).localPosition, Vec3(0, 0.5f, 0)) << "the rest position is kept";

    // Only ground distance counts towards the stride. Three units of height would otherwise add
    // one and a half cycles and turn the swing from 40 to -40.
    figure->transform()->localPosition.y += 3;
    world.Frame(kDt);
    EXPECT_NEAR(LegSwing(), 40, 0.05f) << "rising is no step";

    animator->SetInteger("state", 0);
    world.Frame(kDt);
    EXPECT_NEAR(LegSwing(), 0, 1e-3f) << "idle: a state the set does not name stands at rest";
}

TEST_F(PoseTest, ACrossFadeBlendsAndEntriesOnOneLimbAddUp) {
    animator->SetInteger("state", 2);
    world.RunSeconds(0.25, kDt);
    ASSERT_TRUE(animator->IsInTransition(0));
    // The progress is read from the animator instead of taken as 0.5, because the fade need not
    // start exactly when the parameter is set. At a progress of 0.5 the arm would stand at 45
    // degrees.
    const float t = animator->GetTransitionProgress(0);
    EXPECT_NEAR(ToEuler(Limb(arm).localRotation).z, 90 * t, 0.5f) << "half way through a half-second fade";
    world.RunSeconds(0.5, kDt);
    EXPECT_NEAR(ToEuler(Limb(arm).localRotation).z, 90, 1e-3f);

    // Play is needed because Wave has no way out through the parameter.
    animator->Play("Crouch");
    world.Frame(kDt);
    // The turn comes from one Crouch entry and the offset from the other: the leg's rest height
    // 0.5 minus 0.2 gives the 0.3 below. If the later entry replaced the earlier one, the turn
    // would be lost.
    EXPECT_NEAR(LegSwing(), -30, 1e-3f);
    EXPECT_NEAR(Limb(leg).localPosition.y, 0.3f, 1e-5f);
    // The arm rests without rotation and Crouch does not mention it, so it must return to the
    // identity, where w is 1.
    EXPECT_NEAR(Limb(arm).localRotation.w, 1, 1e-6f) << "the wave is left behind";
}

TEST_F(PoseTest, ALayerOverTheBaseMovesOnlyItsLimbsByItsWeight) {
    const int hold = animator->GetLayerIndex("Hold");
    animator->SetInteger("state", 1);
    world.Frame(kDt);
    // The walk has already begun in the frame before, so this counts as a quarter of the stride of
    // 2 and puts the leg at 40. The figure does not move again, so the leg should hold that angle
    // for all three weights.
    figure->transform()->localPosition.x += 0.5f;
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        // The weight scales the layer's turn of -80: at 0.5 the arm stands at -40. The leg is not
        // in the layer's state and must not change.
        animator->SetLayerWeight(hold, weight);
        world.Frame(kDt);
        EXPECT_NEAR(ToEuler(Limb(arm).localRotation).x, -80 * weight, 0.05f) << "weight " << weight;
        EXPECT_NEAR(LegSwing(), 40, 0.05f) << "the legs walk on under the layer, weight " << weight;
    }
}

TEST(PoseSceneTest, AMiswiredFigureStopsAtLoadNamingWhatIsWrong) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* message;
    };
    // Each case breaks the working scene text in a single place. The first misspells the set name,
    // the second replaces the arm so that the path "Body/Arm" leads nowhere, and the third drops
    // the animator reference.
    const Case cases[] = {
        {"unknown set", "\"poses\": \"pose-test\"", "\"poses\": \"pose-tset\"", "names the pose set \"pose-tset\""},
        {"missing limb", "{\"name\": \"Arm\", \"position\": [0.4, 1, 0]}", "{\"name\": \"Hand\"}",
         "has no limb \"Body/Arm\""},
        {"no animator", "\"animator\": \".\", ", "", "has no animator"},
    };
    for (const Case& c : cases) {
        std::string text = kFigure;
        const size_t at = text.find(c.from);
        // If the scene text changes and the passage is no longer found, the test stops here;
        // replace would throw on such a position.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        // A new world for each case, so objects left by a load that stopped half way cannot affect
        // the next.
        World world;
        try {
            SceneLoader::LoadText(world, text, "pose-test.json");
            // Reached only when loading did not throw, which is itself the failure.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("/Figure"), std::string::npos) << "names the object";
        }
    }
}

namespace {
// The negative zeros matter to a comparison of bits: 0.0f + -0.0f is 0.0f, so a pose that copied a
// lone value instead of adding it to zero could differ in the sign bit.
const bool kSharedSet = [] {
    PoseSet set;
    set.limbs = {"Leg", "Body/Arm"};
    // Leg and arm on one cycle, the arm also on a second one and with a held turn under its swing.
    set.states.push_back({"Base", "Walk", 0, {{Leg, LimbMotion{.turn = {-0.0f, 0, 0}, .swing = {40, 0, 0}}},
                                              {Arm, LimbMotion{.turn = {0, 30, 0}, .swing = {0, 0, 20}}},
                                              {Arm, LimbMotion{.sway = {0, 0.1f, 0}, .cycles = 2, .phase = 0.25f}}}});
    set.states.push_back({"Base", "Crouch", 0, {{Leg, LimbMotion{.turn = {-30, 0, 0}, .offset = {0, -0.2f, 0}}},
                                                {Arm, LimbMotion{.turn = {0, 0, -0.0f}, .offset = {0, 0, -0.0f}}}}});
    PoseLibrary::Register("pose-shared-test", std::move(set));
    return true;
}();

// Stricter than ==, which treats 0.0f and -0.0f as equal. It fits types made only of floats, with
// no padding between them.
template <class V> bool SameBits(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }
}  // namespace

// Each limb stands exactly where its motions' sum puts it, frame after frame, through states that
// come and go: whatever the pose keeps from frame to frame (sines of a shared cycle, held turns)
// gives the same bits as working every limb out afresh.
TEST(PoseSharedTest, EveryFrameMatchesTheSumOfItsMotions) {
    ASSERT_TRUE(kSharedSet);
    World world;
    std::string scene = kFigure;
    // The 9 is the length of "pose-test", which occurs once in the scene text.
    scene.replace(scene.find("pose-test"), 9, "pose-shared-test");
    SceneLoader::LoadText(world, scene, "pose-shared-test.json");
    Animator* animator = world.Find("/Figure")->GetComponent<Animator>();
    Transform* limbs[] = {world.Find("/Figure/Leg")->transform(), world.Find("/Figure/Body/Arm")->transform()};
    const PoseSet* set = PoseLibrary::Find("pose-shared-test");
    // The rest is taken before the first frame, while the limbs still stand as loaded; later their
    // local fields hold posed values.
    struct Rest {
        Vec3 position;
        Quat rotation;
    } rest[] = {{limbs[0]->localPosition, limbs[0]->localRotation}, {limbs[1]->localPosition, limbs[1]->localRotation}};

    // With the parameter left at 0, the walk's transition to Idle would fire and the expected
    // state would be gone.
    animator->SetInteger("state", 1);  // no transition leaves the walk or the crouch
    // The list has changes of state as well as the same state played twice in a row, so values
    // kept from an earlier frame are tested against a restart too.
    const char* states[] = {"Walk", "Crouch", "Walk", "Walk", "Crouch", "Crouch", "Walk"};
    int frame = 0;
    for (const char* state : states) {
        animator->Play(state);
        // Twenty frames are a third of a second, about two thirds of the half-second walk clip, so
        // the swings are checked on both sides of zero.
        for (int i = 0; i < 20; i++, frame++) {
            world.Frame(kDt);
            const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
            // Summed anew for each frame, so the expected values carry nothing over from the one
            // before.
            LimbPose want[2];
            for (const StatePose& p : set->states)
                if (info.IsName(p.state))
                    for (auto& [limb, m] : p.limbs) {
                        const LimbPose at = LimbPose::At(m, info.Phase());
                        want[limb].turn += at.turn;
                        want[limb].offset += at.offset;
                    }
            for (int l = 0; l < 2; l++) {
                limbs[l]->SettlePose();  // the fields below are read directly
                // With no turn the rest rotation is taken as it is, since multiplying by an
                // identity can still change the sign of a zero.
                const Quat rotation = want[l].turn == Vec3(0) ? rest[l].rotation : rest[l].rotation * Euler(want[l].turn);
                EXPECT_TRUE(SameBits(limbs[l]->localRotation, rotation)) << "limb " << l << ", frame " << frame;
                EXPECT_TRUE(SameBits(limbs[l]->localPosition, rest[l].position + want[l].offset))
                    << "limb " << l << ", frame " << frame;
            }
        }
    }
}
