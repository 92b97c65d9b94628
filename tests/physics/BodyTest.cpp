// Bodies on the ground plane: solid colliders block, y is never touched, code moves bodies,
// runs repeat exactly; and the queries the navigation grid and game code use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Builds a small World for each case, then checks where bodies end up and what the collider
// queries return. Wall makes a box without a Rigidbody, which stays put as an obstacle, while
// Walker adds a Rigidbody to a circle, which makes it move. Expected numbers are worked out on the
// x/z plane, since height plays no part in blocking or in footprints. The body tests step frames
// of fixed length so that distances can be computed by hand; the query tests run no frame at all,
// so PhysicsSystem must see newly made or changed colliders without one.
GameObject* Wall(World& w, Vec3 pos, Vec3 size, float yaw = 0, Vec3 scale = {1, 1, 1}) {
    GameObject* go = w.CreateGameObject("wall");
    go->transform()->localPosition = pos;
    // Yaw is in degrees; a quarter turn swaps the box's extents along x and z.
    go->transform()->localRotation = Euler({0, yaw, 0});
    go->transform()->localScale = scale;
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}

// The velocity is a starting value: it carries on from frame to frame until a contact or the test
// changes it.
GameObject* Walker(World& w, Vec3 pos, Vec3 velocity, float radius = 0.5f) {
    GameObject* go = w.CreateGameObject("walker");
    go->transform()->localPosition = pos;
    go->AddComponent<CircleCollider>()->radius = radius;
    go->AddComponent<Rigidbody>()->velocity = velocity;
    return go;
}

}  // namespace

TEST(Bodies, SolidBoxBlocksAndTheBodySlidesAlongIt) {
    // The same wall face at x = 2.5, written three ways: plain, turned a quarter, stretched by scale.
    struct Case {
        const char* name;
        Vec3 size;
        float yaw;
        Vec3 scale;
    } cases[] = {
        {"plain", {1, 1, 40}, 0, {1, 1, 1}},
        {"turned", {40, 1, 1}, 90, {1, 1, 1}},
        {"scaled", {1, 1, 1}, 0, {1, 1, 40}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // All three cases cover x 2.5 to 3.5 and z -20 to 20, so the expected numbers are the same
        // for each.
        Wall(w, {3, 0, 0}, c.size, c.yaw, c.scale);
        // At y = 2.5 the walker is above the wall's top at 0.5 and must still be stopped, because
        // only the x/z footprint counts.
        GameObject* walker = Walker(w, {0, 2.5f, 0}, {5, 0, 2});
        auto* rb = walker->GetComponent<Rigidbody>();
        // 60 steps of 0.02 s are 1.2 s: z reaches 2 * 1.2 = 2.4, while x would reach 6 if nothing
        // blocked it.
        for (int i = 0; i < 60; i++) {
            rb->velocity = {5, 0, 2};  // the game sets it every step, as the joystick does
            w.Frame(0.02f);
        }
        Vec3 p = walker->transform()->position();
        EXPECT_LE(p.x, 2.0f + 0.02f) << "stopped at the face (radius 0.5, Box2D skin 0.01)";
        EXPECT_GE(p.x, 2.0f - 0.05f);
        EXPECT_NEAR(p.z, 2.4f, 0.05f) << "slides along the wall without friction";
        EXPECT_EQ(p.y, 2.5f) << "physics never writes y";
        EXPECT_NEAR(rb->velocity.x, 0, 0.5f) << "the velocity read back is what the body did";
        EXPECT_NEAR(rb->velocity.z, 2, 1e-3f);
    }
}

TEST(Bodies, TriggersDoNotBlockAndVelocityYIsKept) {
    World w;
    GameObject* zone = Wall(w, {3, 0, 0}, {1, 1, 40});
    zone->GetComponent<Collider>()->isTrigger = true;
    GameObject* walker = Walker(w, {0, -1, 0}, {5, 7, 0});
    // One second at 5 units/s ends at x = 5, beyond the zone's far face at 3.5.
    w.RunFrames(50, 0.02f);
    Vec3 p = walker->transform()->position();
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_EQ(p.y, -1.0f);
    EXPECT_EQ(walker->GetComponent<Rigidbody>()->velocity.y, 7.0f) << "kept as set, never simulated";
}

TEST(Bodies, ChildBodyWritesItsWorldPositionThroughTheParent) {
    World w;
    GameObject* parent = w.CreateGameObject("parent");
    parent->transform()->localPosition = {10, 1, 0};
    parent->transform()->localRotation = Euler({0, 90, 0});
    GameObject* walker = Walker(w, {0, 0, 0}, {1, 0, 0});
    // Passing false keeps the local position, so the walker starts at world (10, 1, 0). Velocity
    // is in world space: adding the movement straight to localPosition would send the walker along
    // world z, because the parent is turned by 90 degrees.
    walker->transform()->SetParent(parent->transform(), false);
    w.RunFrames(50, 0.02f);  // one second at 1 unit/s along world x
    Vec3 p = walker->transform()->position();
    EXPECT_NEAR(p.x, 11, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
}

TEST(Bodies, CodeMovingADynamicBodyTeleportsIt) {
    World w;
    Wall(w, {3, 0, 0}, {1, 1, 40});
    GameObject* walker = Walker(w, {0, 0, 0}, {0, 0, 0});
    // Lets the body exist at its old place first, so that the next line moves a live body instead
    // of setting a starting position.
    w.RunFrames(2, 0.02f);
    walker->transform()->localPosition = {6, 0, 1};  // past the wall, by code
    w.RunFrames(1, 0.02f);
    // Exact equality: the jump is neither swept against the wall nor changed by a trip through the
    // simulation.
    EXPECT_EQ(walker->transform()->position(), Vec3(6, 0, 1));
    walker->GetComponent<Rigidbody>()->velocity = {-5, 0, 0};
    // From x = 6 the far face stops the walker at 3.5 + 0.5 = 4 after 20 steps; the other 10 press
    // against it.
    w.RunFrames(30, 0.02f);
    EXPECT_NEAR(walker->transform()->position().x, 4.0f, 0.03f) << "blocked by the wall's far face";
}

TEST(Bodies, HiddenBodyStaysWhereItWas) {
    World w;
    GameObject* walker = Walker(w, {0, 0, 0}, {5, 0, 0});
    w.RunFrames(10, 0.02f);
    const float x = walker->transform()->position().x;
    walker->SetActive(false);
    w.RunFrames(10, 0.02f);
    EXPECT_EQ(walker->transform()->position().x, x);
    walker->SetActive(true);
    // The velocity outlives the hiding, and hidden time is not made up for: 10 * 0.02 s * 5 = 1
    // unit further.
    w.RunFrames(10, 0.02f);
    EXPECT_NEAR(walker->transform()->position().x, x + 1.0f, 1e-4f);
}

TEST(Bodies, TheSameRunTwiceGivesTheSamePositionsBitForBit) {
    // Each call builds its own World, so the runs match only if nothing left over from the first
    // affects the second.
    auto run = [] {
        World w;
        Wall(w, {3, 0, 0}, {1, 1, 6}, 30);
        Wall(w, {-2, 0, 4}, {4, 1, 1}, -15);
        Wall(w, {0, 0, -4}, {8, 1, 1});
        GameObject* zone = Wall(w, {0, 0, 2}, {2, 1, 2});
        zone->GetComponent<Collider>()->isTrigger = true;
        GameObject* walker = Walker(w, {0, 0, 0}, {0, 0, 0}, 0.4f);
        auto* rb = walker->GetComponent<Rigidbody>();
        std::vector<float> trace;
        for (int i = 0; i < 400; i++) {
            float a = static_cast<float>(i) * 0.037f;
            // The two axes swing at different rates, which steers the walker in changing
            // directions among the walls and through the zone.
            rb->velocity = {6 * std::cos(a), 0, 6 * std::sin(a * 1.3f)};
            w.Frame(1.0f / 60.0f);
            Vec3 p = walker->transform()->position();
            trace.insert(trace.end(), {p.x, p.z});
        }
        // Adds the contact state at the end to the comparison, not just the path.
        trace.push_back(static_cast<float>(w.GetSystem<PhysicsSystem>().TouchingPairCount()));
        return trace;
    };
    auto a = run();
    auto b = run();
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, which is stricter than ==: 0.0 and -0.0 would differ.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(Queries, OverlapCircleSeesTurnedAndScaledFootprints) {
    World w;
    GameObject* turned = Wall(w, {0, 0, 0}, {4, 1, 1}, 90);  // long along z
    GameObject* zone = Wall(w, {10, 0, 0}, {1, 1, 1}, 0, {3, 1, 3});
    zone->GetComponent<Collider>()->isTrigger = true;
    GameObject* sphere = w.CreateGameObject("sphere");
    sphere->transform()->localPosition = {0, 0, 10};
    sphere->transform()->localScale = {1, 4, 1};
    // The scale of 4 is on y, yet it widens the circle on the ground: 0.5 * 4 = 2, so the sphere
    // reaches z = 12.
    sphere->AddComponent<SphereCollider>()->radius = 0.5f;  // grows with its largest axis
    auto& phys = w.GetSystem<PhysicsSystem>();
    struct Case {
        Vec3 at;
        std::vector<GameObject*> hit;
    } cases[] = {
        {{0, 0, 1.8f}, {turned}},
        {{1.8f, 0, 0}, {}},
        {{11.4f, 0, 1.4f}, {zone}},
        {{11.6f, 0, 0}, {}},
        {{0, 0, 11.9f}, {sphere}},
        {{0, 0, 12.1f}, {}},
    };
    // A radius of 0.01 makes the probe almost a point, set just inside or outside an edge: the
    // turned box ends at z = 2 and the zone at x = 11.5.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        std::vector<GameObject*> got;
        for (Collider* col : phys.OverlapCircle(c.at, 0.01f)) got.push_back(col->gameObject());
        EXPECT_EQ(got, c.hit);
    }
    EXPECT_TRUE(phys.OverlapCircle({10, 0, 0}, 0.1f, false).empty()) << "triggers left out on request";
    turned->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_TRUE(phys.OverlapCircle({0, 0, 1.8f}, 0.01f).empty()) << "a disabled collider is not there";
}

TEST(Queries, RaycastFindsTheNearestFace) {
    World w;
    GameObject* near = Wall(w, {5, 0, 0}, {1, 1, 4});
    Wall(w, {8, 0, 0}, {1, 1, 4});
    GameObject* zone = Wall(w, {2, 0, 0}, {1, 1, 1});
    zone->GetComponent<Collider>()->isTrigger = true;
    auto& phys = w.GetSystem<PhysicsSystem>();
    RaycastHit hit;
    // The ray runs at y = 3, above the walls, and still hits; the point keeps the ray's height.
    // Leaving out triggers skips the zone at x = 1.5, and the nearer wall's face at 5 - 0.5 = 4.5
    // wins over the one at 7.5.
    ASSERT_TRUE(phys.Raycast({0, 3, 0}, {1, 0, 0}, 100, &hit, false));
    EXPECT_EQ(hit.collider->gameObject(), near);
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
    EXPECT_NEAR(hit.point.x, 4.5f, 0.02f);
    EXPECT_EQ(hit.point.y, 3.0f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    ASSERT_TRUE(phys.Raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider->gameObject(), zone) << "triggers count unless left out";
    EXPECT_FALSE(phys.Raycast({0, 0, 0}, {1, 0, 0}, 4.0f, &hit, false)) << "out of reach";
    EXPECT_FALSE(phys.Raycast({0, 0, 0}, {0, 1, 0}, 100, &hit)) << "straight up has no ground-plane direction";
}

TEST(Queries, StaticSolidsAreTheEnabledBlockersWithoutABody) {
    World w;
    Wall(w, {1, 0, 2}, {2, 1, 4}, 90);
    // This wall and the next three objects each break one condition: a trigger, a disabled
    // collider, an inactive object, and a collider with a Rigidbody.
    Wall(w, {5, 0, 0}, {1, 1, 1})->GetComponent<Collider>()->isTrigger = true;
    Wall(w, {6, 0, 0}, {1, 1, 1})->GetComponent<Collider>()->SetEnabled(false);
    Wall(w, {7, 0, 0}, {1, 1, 1})->SetActive(false);
    Walker(w, {0, 0, 0}, {0, 0, 0});
    GameObject* round = w.CreateGameObject("round");
    round->transform()->localPosition = {-3, 0, -3};
    round->AddComponent<CircleCollider>()->radius = 1.5f;
    std::vector<ColliderFootprint> got;
    w.GetSystem<PhysicsSystem>().ForEachStaticSolid([&](const ColliderFootprint& f) { got.push_back(f); });
    ASSERT_EQ(got.size(), 2u);
    // The indexes rely on colliders being visited in the order they were created.
    const ColliderFootprint& box = got[0];
    EXPECT_EQ(box.shape, ColliderFootprint::Shape::Box);
    EXPECT_NEAR(box.center.x, 1, 1e-5f);
    // A footprint is two-dimensional: its y is the world's z.
    EXPECT_NEAR(box.center.y, 2, 1e-5f);
    EXPECT_NEAR(box.Min().x, -1, 1e-5f) << "turned a quarter: 4 along x, 2 along z";
    EXPECT_NEAR(box.Max().x, 3, 1e-5f);
    EXPECT_NEAR(box.Min().y, 1, 1e-5f);
    EXPECT_NEAR(box.Max().y, 3, 1e-5f);
    // Without the turn the box would cover x 0 to 2 and z 0 to 4, and both of these answers would
    // be reversed.
    EXPECT_TRUE(box.Contains({2.9f, 2.9f}));
    EXPECT_FALSE(box.Contains({1.5f, 3.1f}));
    EXPECT_EQ(got[1].shape, ColliderFootprint::Shape::Circle);
    EXPECT_FLOAT_EQ(got[1].radius, 1.5f);
    // The distance from (-3, -3) is about 1.41, just within the radius of 1.5.
    EXPECT_TRUE(got[1].Contains({-4, -4}));
}

TEST(Registry, PhysicsComponentsLoadByNameWithTheirFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    } cases[] = {
        {"Rigidbody", {"velocity", "isKinematic"}},
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"CircleCollider", {"isTrigger", "center", "radius"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Scene files name component types and fields as text, so renaming one in C++ without
        // changing the scenes breaks loading.
        const TypeInfo* t = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(t, nullptr);
        for (const char* f : c.fields) EXPECT_NE(t->Field(f), nullptr) << f;
    }
}

TEST(Bodies, AddingOrRemovingARigidbodyMakesAColliderMoveOrStay) {
    World w;
    Wall(w, {3, 0, 0}, {1, 1, 40});
    GameObject* crate = w.CreateGameObject("crate");
    crate->AddComponent<CircleCollider>()->radius = 0.5f;
    // These frames matter: the Rigidbody must be added to a collider that physics already holds as
    // static.
    w.RunFrames(2, 0.02f);  // placed as a static collider
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->velocity = {5, 0, 0};
    // 0.8 s at 5 units/s would reach x = 4; the wall's face at 2.5 less the radius gives 2.
    w.RunFrames(40, 0.02f);
    EXPECT_NEAR(crate->transform()->position().x, 2.0f, 0.03f) << "moved, and blocked like any body";
    rb->velocity = {-5, 0, 0};
    w.RunFrames(5, 0.02f);
    const float x = crate->transform()->position().x;
    w.Destroy(rb);
    // The velocity was still set when the Rigidbody was destroyed, so the removal must take hold
    // before the next step for x to stay exactly the same.
    w.RunFrames(5, 0.02f);
    EXPECT_EQ(crate->transform()->position().x, x) << "without its Rigidbody it stays put";
    EXPECT_EQ(w.GetSystem<PhysicsSystem>().OverlapCircle({x, 0, 0}, 0.1f).size(), 1u) << "still a collider";
}
