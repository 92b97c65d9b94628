// The tourist template's poses as the customer code drives them: where the feet, hips and hands of
// the figure are in each activity.
#include "tests/customers/CustomerFixture.h"

using namespace custtest;
using eng::Vec3;

namespace {

// The template stays inactive; the figure measured is a pooled copy placed under Customers.
const char* kScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "ObjectPool"}]},
  {"name": "Templates", "active": false, "children": [{"include": "parts/customer.json", "name": "Tourist"}]},
  {"name": "Customers"}
]})";

// Keeps one tourist, spawned at the origin, and measures its limbs in its own frame, where y is up
// and z is forward.
class TouristPose : public ::testing::Test {
protected:
    eng::World world;
    CustomerController* c = nullptr;

    void SetUp() override {
        eng::Random::InitState(7);
        eng::SceneLoader::LoadText(world, kScene, "tourist-pose.json");
        auto* prefab = world.Find("/Templates/Tourist")->GetComponent<CustomerController>();
        c = eng::ObjectPool::Get().Spawn(prefab, Vec3(0), eng::Identity(), world.Find("/Customers")->transform());
        c->ResetCustomer();
        // Lets the animator take up the idle pose, since the tests measure standing heights first.
        world.RunFrames(2);
    }
    // A point of a limb (its pivot, or `along` in its own frame) in the tourist's frame.
    Vec3 At(const char* limb, Vec3 along = Vec3(0)) const {
        const eng::Transform* t = c->transform()->Find(limb);
        EXPECT_NE(t, nullptr) << limb;
        // Goes through world space and back into the tourist's frame, so the result does not
        // change as it walks or turns. A limb that is not found fails the test and gives zero
        // instead of crashing.
        return t ? c->transform()->InverseTransformPoint(t->TransformPoint(along)) : Vec3(0);
    }
    // The end of a hanging limb: the foot or the hand.
    Vec3 Foot(const char* leg) const { return At(leg, {0, -0.55f, 0}); }
    Vec3 Hand(const char* arm) const { return At(arm, {0, -0.5f, 0}); }
};

TEST_F(TouristPose, EachActivityPlacesTheBodyAsItReads) {
    // Heights of the standing figure, kept as the reference for the poses below.
    const Vec3 hipStanding = At("Model/LegL"), headStanding = At("Model/Head");
    EXPECT_NEAR(Foot("Model/LegL").y, 0, 0.08f) << "standing on the ground";

    c->ChangeActionState(E_CustomerActionState::fishing);
    // Each pose gets 0.7 s so that the blend into it is over before it is measured.
    world.RunSeconds(0.7);
    EXPECT_LT(At("Model/LegL").y, hipStanding.y - 0.25f) << "fishing: seated";
    // Foot against hip, not against the ground, so this shows the leg's own direction whatever the
    // seat height.
    EXPECT_GT(Foot("Model/LegL").z - At("Model/LegL").z, 0.4f) << "legs forward over the edge";
    EXPECT_GT(Hand("Model/ArmR").z, 0.3f) << "the rod held out";

    c->ChangeActionState(E_CustomerActionState::camera);
    world.RunSeconds(0.7);
    for (const char* arm : {"Model/ArmL", "Model/ArmR"}) {
        SCOPED_TRACE(arm);
        EXPECT_NEAR(Hand(arm).y, headStanding.y, 0.3f) << "photographing: hands up at the eyes";
        EXPECT_GT(Hand(arm).z, 0.25f) << "in front of the face";
    }
    EXPECT_LT(std::abs(Hand("Model/ArmL").x - Hand("Model/ArmR").x), 0.4f) << "both on the camera";

    c->ChangeActionState(E_CustomerActionState::lying);
    world.RunSeconds(0.7);
    EXPECT_LT(At("Model/Head").y, 0.6f) << "lying: the head down by the ground";
    EXPECT_LT(Hand("Model/ArmL").z, At("Model/Head").z) << "hands behind the head";

    c->ChangeActionState(E_CustomerActionState::nothing);
    world.RunSeconds(0.7);
    // Compared with the hip height measured at the start, so an offset left by sitting or lying
    // would show.
    EXPECT_NEAR(At("Model/LegL").y, hipStanding.y, 0.03f) << "up again";
    EXPECT_NEAR(Foot("Model/LegL").y, 0, 0.08f);
}

TEST_F(TouristPose, AWalkSwingsTheLegsAgainstEachOtherAtThePaceOfTheGround) {
    // Far enough away, 16 s at 2.5 units a second, that the walk cannot end during the 4 s
    // measured.
    c->MoveTo({0, 0, 40}, eng::Identity());
    world.RunFrames(10);
    // The starting values lie beyond any reach of a foot 0.55 from its hip, so the first frame
    // replaces them.
    float frontL = -1, backL = 1, apart = 0;
    double sinceSwitch = 0, longest = 0;
    bool leftAhead = Foot("Model/LegL").z > Foot("Model/LegR").z;
    for (int f = 0; f < 60 * 4; f++) {
        world.Frame(1.0f / 60);
        // Each foot is taken relative to its own hip, which leaves the swing alone: positive
        // ahead, negative behind.
        const float l = Foot("Model/LegL").z - At("Model/LegL").z, r = Foot("Model/LegR").z - At("Model/LegR").z;
        frontL = std::max(frontL, l);
        backL = std::min(backL, l);
        apart = std::max(apart, std::abs(l - r));
        // Opposite signs give a negative product. The small allowance covers the moment both feet
        // pass under the hips and the product is near zero.
        EXPECT_LT(l * r, 1e-3f) << "one foot ahead while the other is behind, frame " << f;
        sinceSwitch += 1.0 / 60;
        const bool ahead = Foot("Model/LegL").z > Foot("Model/LegR").z;
        if (ahead != leftAhead) {
            // The first stretch begins partway through a step and is too short, so the longest is
            // kept as the length of a full step.
            longest = std::max(longest, sinceSwitch);
            sinceSwitch = 0;
            leftAhead = ahead;
        }
    }
    EXPECT_GT(frontL, 0.2f);
    EXPECT_LT(backL, -0.2f);
    EXPECT_GT(apart, 0.5f);
    // Half a loop of 1.5 units at the walk's 2.5 units a second: a step about every 0.3 s.
    EXPECT_NEAR(longest, 0.75 / c->speed, 0.08);
}

}  // namespace
