// The walkable grid: the ground less the static solids (grown by the walker's radius), the
// questions it answers, paths around solids, and its rebuild shortly after the scene starts.
#include <cmath>

#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "island/customers/NavMeshManager.h"
#include "tests/customers/CustomerFixture.h"

using namespace custtest;
using eng::Vec3;

namespace {

class Nav : public ::testing::Test {
protected:
    eng::World world;
    NavMeshSurface* surface = nullptr;
    NavMeshManager* nav = nullptr;

    // A 20 x 20 ground plane at the origin, cells of 0.5, walkers of radius 0.4.
    void SetUp() override {
        eng::GameObject* ground = world.CreateGameObject("Ground");
        ground->transform()->localScale = {2, 1, 2};
        ground->AddComponent<eng::MeshRenderer>()->mesh = eng::PrimitiveType::Plane;
        // The ground's own collider holds walkers up and must not count as a solid.
        ground->AddComponent<eng::BoxCollider>()->size = {10, 0.1f, 10};
        surface = ground->AddComponent<NavMeshSurface>();
        surface->cellSize = 0.5f;
        surface->agentRadius = 0.4f;
        nav = world.CreateGameObject("Nav")->AddComponent<NavMeshManager>();
        nav->navMeshSurcafeRef = surface;
    }
    eng::GameObject* Box(const char* name, Vec3 at, Vec3 size, float yaw = 0) {
        eng::GameObject* go = world.CreateGameObject(name);
        go->transform()->localPosition = at;
        go->transform()->localRotation = eng::Euler(Vec3(0, yaw, 0));
        go->AddComponent<eng::BoxCollider>()->size = size;
        return go;
    }
    float PathLength(Vec3 from, const std::vector<Vec3>& path) {
        float len = 0;
        for (const Vec3& p : path) {
            len += FlatDistance(from, p);
            from = p;
        }
        return len;
    }
    // Every waypoint walkable and every leg in clear view, from the start on.
    void ExpectWalkable(Vec3 from, const std::vector<Vec3>& path) {
        for (const Vec3& p : path) {
            EXPECT_TRUE(nav->IsWalkable(p)) << p.x << ", " << p.z;
            EXPECT_TRUE(surface->IsClearLine(from, p)) << from.x << ", " << from.z << " -> " << p.x << ", " << p.z;
            from = p;
        }
    }
};

TEST_F(Nav, TheGroundLessSolidsAndTheirMarginIsWalkable) {
    Box("Rock", {0, 0, 0}, {4, 2, 4});
    // Neither a trigger nor a body that moves under physics blocks anyone.
    eng::GameObject* zone = Box("Zone", {6, 0, 6}, {2, 1, 2});
    zone->GetComponent<eng::BoxCollider>()->isTrigger = true;
    eng::GameObject* mover = Box("Mover", {-6, 0, -6}, {2, 1, 2});
    mover->AddComponent<eng::Rigidbody>();
    nav->RegenerateNavMesh();

    struct Case {
        Vec3 at;
        bool walkable;
        const char* why;
    } cases[] = {{{5, 0, 5}, true, "open ground"},
                 {{0, 0, 0}, false, "inside the rock"},
                 {{2.2f, 0, 0}, false, "within the walker's radius of the rock"},
                 {{2.8f, 0, 0}, true, "clear of the rock"},
                 {{6, 0, 6}, true, "a trigger zone"},
                 {{-6, 0, -6}, true, "a body moved by physics"},
                 {{9.8f, 0, 0}, false, "the walker would stick out over the edge"},
                 {{12, 0, 0}, false, "off the ground"},
                 {{NAN, 0, 0}, false, "not a point"}};
    for (const Case& k : cases) EXPECT_EQ(nav->IsWalkable(k.at), k.walkable) << k.why;
    // 38 x 38 cells on the ground away from its edge, less the 10 x 10 around the rock.
    EXPECT_EQ(surface->WalkableCellCount(), 38 * 38 - 10 * 10);
}

TEST_F(Nav, APathGoesAroundASolidBoxAndStraightWhereTheWayIsClear) {
    Box("Rock", {0, 0, 0}, {4, 2, 4});
    nav->RegenerateNavMesh();
    const Vec3 a{-6, 0, 0}, b{6, 0, 0};
    const auto path = nav->FindPath(a, b);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), b);
    EXPECT_GE(path.size(), 2u);
    ExpectWalkable(a, path);
    // Round the corners of the grown box: about 13.5, never the 12 straight through.
    EXPECT_GT(PathLength(a, path), 12.5f);
    EXPECT_LT(PathLength(a, path), 14.5f);

    const auto open = nav->FindPath({-6, 0, 5}, {6, 0, 5});
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], Vec3(6, 0, 5));
}

TEST_F(Nav, APathWindsThroughAGapInAWall) {
    // A wall across the ground at z = 0 with one gap at x in (5, 7).
    Box("Wall West", {-2.5f, 0, 0}, {15, 1, 1});
    Box("Wall East", {8.5f, 0, 0}, {3, 1, 1});
    nav->RegenerateNavMesh();
    const Vec3 a{-5, 0, -5}, b{-5, 0, 5};
    const auto path = nav->FindPath(a, b);
    ASSERT_FALSE(path.empty());
    ExpectWalkable(a, path);
    bool throughGap = false;
    Vec3 from = a;
    for (const Vec3& p : path) {
        if ((from.z < 0) != (p.z < 0)) {
            const float t = from.z / (from.z - p.z);
            const float x = from.x + (p.x - from.x) * t;
            throughGap = x > 5 && x < 7;
        }
        from = p;
    }
    EXPECT_TRUE(throughGap);
}

TEST_F(Nav, NoPathIntoABlockedCellOrAnEnclosure) {
    Box("Rock", {0, 0, 0}, {4, 2, 4});
    // A pen with walls all round, open ground inside.
    Box("Pen N", {6, 0, 8}, {5, 1, 0.5f});
    Box("Pen S", {6, 0, 4}, {5, 1, 0.5f});
    Box("Pen W", {3.75f, 0, 6}, {0.5f, 1, 4.5f});
    Box("Pen E", {8.25f, 0, 6}, {0.5f, 1, 4.5f});
    nav->RegenerateNavMesh();
    ASSERT_TRUE(nav->IsWalkable({6, 0, 6}));
    struct Case {
        Vec3 to;
        const char* why;
    } cases[] = {{{0, 0, 0}, "inside the rock"}, {{2.1f, 0, 1}, "in the rock's margin"},
                 {{15, 0, 0}, "off the ground"}, {{6, 0, 6}, "inside the pen"}};
    for (const Case& k : cases) EXPECT_TRUE(nav->FindPath({-6, 0, -6}, k.to).empty()) << k.why;
}

TEST_F(Nav, AStartInASolidsMarginStepsOntoTheGridFirst) {
    Box("Rock", {0, 0, 0}, {4, 2, 4});
    nav->RegenerateNavMesh();
    const Vec3 a{2.2f, 0, 0.1f};
    ASSERT_FALSE(nav->IsWalkable(a));
    const auto path = nav->FindPath(a, {6, 0, 0});
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(nav->IsWalkable(path.front()));
    EXPECT_LT(FlatDistance(path.front(), a), 1.0f);
    ExpectWalkable(path.front(), std::vector<Vec3>(path.begin() + 1, path.end()));
}

TEST_F(Nav, ARoundGroundAndATurnedBoxKeepTheirShapes) {
    eng::GameObject* ground = surface->gameObject();
    ground->GetComponent<eng::MeshRenderer>()->mesh = eng::PrimitiveType::Cylinder;
    ground->transform()->localScale = {20, 1, 20};  // radius 10
    Box("Plank", {0, 0, 0}, {8, 1, 0.5f}, 45);
    nav->RegenerateNavMesh();
    EXPECT_TRUE(nav->IsWalkable({9, 0, 0}));
    EXPECT_FALSE(nav->IsWalkable({7.5f, 0, 7.5f})) << "outside the disc";
    EXPECT_FALSE(nav->IsWalkable({2, 0, -2})) << "on the turned plank";
    EXPECT_TRUE(nav->IsWalkable({2, 0, 2})) << "beside it";
}

TEST_F(Nav, TheGridIsBuiltATenthAfterTheSceneStartsAndRebuiltOnRequest) {
    EXPECT_FALSE(nav->IsWalkable({5, 0, 5}));
    EXPECT_TRUE(nav->FindPath({5, 0, 5}, {6, 0, 6}).empty());
    world.RunFrames(6);  // Start in frame 1, 0.1 s later is frame 7
    EXPECT_FALSE(surface->HasData());
    world.RunFrames(1);
    EXPECT_TRUE(surface->HasData());
    EXPECT_TRUE(nav->IsWalkable({5, 0, 5}));
    world.RunSeconds(2);
    EXPECT_EQ(surface->buildCount(), 1) << "once";

    // A building bought later stands where the grid was open until the next rebuild.
    Box("Igloo", {5, 0, 5}, {2, 2, 2});
    EXPECT_TRUE(nav->IsWalkable({5, 0, 5}));
    nav->RegenerateNavMesh();
    EXPECT_FALSE(nav->IsWalkable({5, 0, 5}));
}

TEST_F(Nav, AGroundWithoutShapeWalksNowhere) {
    eng::GameObject* bare = world.CreateGameObject("Bare");
    bare->transform()->localPosition = {50, 0, 50};
    auto* s = bare->AddComponent<NavMeshSurface>();
    s->BuildNavMesh();
    EXPECT_FALSE(s->HasData());
    EXPECT_FALSE(s->IsWalkable({50, 0, 50}));
    EXPECT_TRUE(s->FindPath({50, 0, 50}, {51, 0, 51}).empty());
    // A size alone serves.
    s->size = {4, 4};
    s->BuildNavMesh();
    EXPECT_TRUE(s->IsWalkable({50, 0, 50}));
    EXPECT_FALSE(s->IsWalkable({52.5f, 0, 50}));
}

}  // namespace
