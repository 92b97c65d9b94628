// The tourist template of the island scene (assets/scenes/parts/customer.json), spawned from the
// pool: its walk animation with footstep dust, its props, its random clothes, and a long session
// whose effects all go away.
#include <set>

#include "tests/customers/CustomerFixture.h"

using namespace custtest;
using eng::Vec3;

namespace {

// The template sits under an inactive parent and serves only as the source for copies, which are
// spawned under Customers.
const char* kIncludingScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "ObjectPool"}]},
  {"name": "Templates", "active": false, "children": [{"include": "parts/customer.json", "name": "Tourist"}]},
  {"name": "Customers"}
]})";

// The test framework builds a new fixture for each test, so each starts with a freshly loaded
// world and pool. The fixed seed makes the random clothes and waits repeat from run to run.
class Template : public ::testing::Test {
protected:
    eng::World world;
    eng::GameObject* prefab = nullptr;

    void SetUp() override {
        eng::Random::InitState(99);
        eng::SceneLoader::LoadText(world, kIncludingScene, "customers-template.json");
        prefab = world.Find("/Templates/Tourist");
        // A fatal failure in SetUp keeps the test body from running, so SpawnOne can use the
        // template without checking it.
        ASSERT_NE(prefab, nullptr);
    }
    // Spawns straight from the pool with no manager involved, so the reset that picks head part
    // and colours is called here.
    CustomerController* SpawnOne(Vec3 at = {0, 0, 0}) {
        auto* c = eng::ObjectPool::Get().Spawn(prefab->GetComponent<CustomerController>(), at, eng::Identity(),
                                               world.Find("/Customers")->transform());
        c->ResetCustomer();
        return c;
    }
    // Puffs and flashes are counted while they stand at the root and are not yet marked for
    // destruction.
    int Roots(const std::string& name) {
        int n = 0;
        for (auto& go : world.objects())
            if (!go->IsDestroyPending() && !go->transform()->parent() && go->name == name) n++;
        return n;
    }
    // Name of the current state on the animator's first layer, or an empty string when there is
    // none.
    std::string State(CustomerController* c) {
        const auto info = c->animatorController->animator->GetCurrentAnimatorStateInfo(0);
        return info.state ? info.state->name : "";
    }
};

TEST_F(Template, TheFigureIsWiredAndWearsOneRandomHeadPartAndColours) {
    CustomerController* c = SpawnOne();
    // These are fatal because the lines below go through the same references.
    ASSERT_TRUE(c->animatorController && c->animatorController->animator);
    ASSERT_TRUE(c->cameraRoot && c->cameraRoot->flashPoint && c->cameraRoot->flashParticle);
    ASSERT_TRUE(c->fishingRoot);
    ASSERT_TRUE(c->_clothRandomizer && c->_randomColorizer);
    // References point into the copy, not back at the template.
    EXPECT_NE(c->animatorController->animator->gameObject(), prefab->transform()->Find("Model")->gameObject());
    // The loop below uses one index for both lists, so they must be of equal length.
    EXPECT_EQ(c->_randomColorizer->renderers.size(), c->_randomColorizer->colors.size());
    EXPECT_GT(c->speed, 0);
    EXPECT_FALSE(c->fishingRoot->activeSelf());
    EXPECT_FALSE(c->cameraRoot->gameObject()->activeSelf());

    std::set<std::string> heads;
    // The first round looks at the outfit from the spawn, each later one at the outfit from the
    // reset that ended the round before.
    for (int i = 0; i < 40; i++) {
        int shown = 0;
        for (auto& h : c->_clothRandomizer->headParts)
            if (h->activeSelf()) shown++, heads.insert(h->name);
        EXPECT_EQ(shown, 1);
        for (size_t r = 0; r < c->_randomColorizer->renderers.size(); r++) {
            const eng::Color col = c->_randomColorizer->renderers[r]->material.color();
            const auto& options = c->_randomColorizer->colors[r]._colors;
            EXPECT_NE(std::find(options.begin(), options.end(), col), options.end()) << "renderer " << r;
        }
        c->ResetCustomer();
    }
    // Heads are gathered by name, so this needs a different name on each part as well as each part
    // drawn at least once.
    EXPECT_EQ(heads.size(), c->_clothRandomizer->headParts.size());
}

TEST_F(Template, WalkingPlaysTheWalkWithFootstepDustThatGoesAway) {
    CustomerController* c = SpawnOne();
    world.Frame(kDt);
    EXPECT_EQ(State(c), "Idle");
    // At 2.5 units a second the 12 units take 4.8 s: the 4 s loop below stays within the walk, and
    // the 3 s after it run past the arrival.
    c->MoveTo({0, 0, 12}, eng::Identity());
    world.RunFrames(2);
    EXPECT_EQ(State(c), "Walk");
    int most = 0, steps = 0, before = 0;
    for (int f = 0; f < 60 * 4; f++) {
        world.Frame(kDt);
        const int n = Roots("Dust");
        steps += n > before ? 1 : 0;
        before = n;
        most = std::max(most, n);
    }
    // Two steps per 0.8 s clip, each puff gone before long.
    EXPECT_GE(steps, 8);
    EXPECT_LE(most, 3);
    // The limbs swing while walking.
    eng::Transform* leg = c->transform()->Find("Model/LegL");
    ASSERT_NE(leg, nullptr);
    leg->SettlePose();  // a limb's local fields are written when read
    EXPECT_TRUE(eng::IsFinite(leg->localRotation));

    world.RunSeconds(3);  // arrived
    EXPECT_EQ(State(c), "Idle");
    // One more second for the last puff to fade after the customer has stopped.
    world.RunSeconds(1);
    EXPECT_EQ(Roots("Dust"), 0);
}

TEST_F(Template, ActivitiesShowTheirPropsAndPoses) {
    CustomerController* c = SpawnOne();
    world.Frame(kDt);
    eng::Transform* model = c->transform()->Find("Model");
    ASSERT_NE(model, nullptr);
    // Each pose is looked at once the animator's cross-fade into it is over.
    const float settle = 0.7f;

    c->ChangeActionState(E_CustomerActionState::lying);
    world.RunSeconds(settle);
    EXPECT_EQ(State(c), "Lie");
    // On its back: the figure's up now points along its back.
    EXPECT_LT((model->rotation() * Vec3(0, 1, 0)).y, 0.1f);
    EXPECT_GT(model->localPosition.y, 0.1f);

    // Goes from one activity to the next with no return to standing between, so each change has to
    // undo the pose and prop before it.
    c->ChangeActionState(E_CustomerActionState::fishing);
    world.RunSeconds(settle);
    EXPECT_EQ(State(c), "Fish");
    EXPECT_TRUE(c->fishingRoot->activeInHierarchy());
    EXPECT_NEAR((model->rotation() * Vec3(0, 1, 0)).y, 1.0f, 1e-4f) << "up again";

    c->ChangeActionState(E_CustomerActionState::camera);
    // Three frames are enough here because only the state's name and the props are checked, not
    // the pose.
    world.RunFrames(3);
    EXPECT_EQ(State(c), "Photo");
    EXPECT_TRUE(c->cameraRoot->gameObject()->activeInHierarchy());
    EXPECT_FALSE(c->fishingRoot->activeSelf());

    c->ChangeActionState(E_CustomerActionState::nothing);
    world.RunFrames(3);
    EXPECT_EQ(State(c), "Idle");
    EXPECT_FALSE(c->cameraRoot->gameObject()->activeSelf());
}

TEST_F(Template, ALongSessionOfWalkingAndPhotographingKeepsTheObjectCountBounded) {
    std::vector<CustomerController*> cs;
    for (int i = 0; i < 6; i++) cs.push_back(SpawnOne({float(i), 0, 0}));
    world.RunSeconds(1);
    // The baseline is taken with all six standing idle, before there is any dust or flash.
    const size_t start = world.ObjectCount();
    // The first three take photographs throughout while the other three walk, so both kinds of
    // effect are made side by side.
    for (int i = 0; i < 3; i++) cs[i]->ChangeActionState(E_CustomerActionState::camera);
    size_t most = start;
    for (int round = 0; round < 20; round++) {
        // Even rounds go out to z = 10 and odd ones back to 0. That is 4 s at 2.5 units a second,
        // so each 6 s round also has time standing still.
        for (int i = 3; i < 6; i++) cs[i]->MoveTo({float(i), 0, round % 2 ? 0.0f : 10.0f}, eng::Identity());
        for (int f = 0; f < 60 * 6; f++) {
            world.Frame(kDt);
            most = std::max(most, world.ObjectCount());
        }
    }
    // Two minutes: well over a hundred puffs and flashes made, a handful alive at any moment.
    EXPECT_LT(most, start + 30);
    for (auto* c : cs) c->ChangeActionState(E_CustomerActionState::nothing);
    world.RunSeconds(4);
    // An exact match: after 4 s for the last effects to go, a single object left behind fails the
    // test.
    EXPECT_EQ(world.ObjectCount(), start);
}

}  // namespace
