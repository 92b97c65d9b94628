// The object pool: reuse of returned copies, returns that are ignored, pools keyed by template.
#include <gtest/gtest.h>

#include "engine/ObjectPool.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Spawns copies of two templates, returns them, and checks which object comes back and how many
// copies count as active or inactive. Visitor counts its Awake and OnEnable calls, which tells a
// reused copy from a new one. The fixture puts both templates under one parent and hides that
// parent, while "Line" stays visible as a parent for copies. Each test reaches the pool through
// ObjectPool::Get, and the last one loads a pool from a scene first.
struct Visitor : Component {
    int enables = 0, awakes = 0;
    void Awake() override { awakes++; }
    void OnEnable() override { enables++; }
};
// The comma expression registers the type while the constant is initialised, before a test adds
// the component.
const bool kRegistered = (TypeRegistry::Get().Register<Visitor>("TestPoolVisitor"), true);

struct ObjectPoolTest : ::testing::Test {
    World world;
    // Member order matters: world must exist before these initialisers run, and templates before
    // the two children that take its transform.
    GameObject* templates = world.CreateGameObject("Templates");
    GameObject* tourist = world.CreateGameObject("Tourist", templates->transform());
    GameObject* fisher = world.CreateGameObject("Fisher", templates->transform());
    GameObject* line = world.CreateGameObject("Line");
    void SetUp() override {
        tourist->AddComponent<Visitor>();
        fisher->AddComponent<Visitor>();
        // Only the parent is switched off. The templates' own active flags stay set, so they are
        // hidden by their place in the hierarchy.
        templates->SetActive(false);  // templates sit hidden in the scene
    }
};

}  // namespace

TEST_F(ObjectPoolTest, ReturnedCopiesAreReused) {
    ObjectPool& pool = ObjectPool::Get();
    GameObject* a = pool.Spawn(tourist, Vec3(1, 0, 0), Identity(), line->transform());
    GameObject* b = pool.Spawn(tourist, Vec3(2, 0, 0), Identity(), line->transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a, b);
    EXPECT_TRUE(a->activeInHierarchy()) << "shown although its template is hidden";
    EXPECT_EQ(a->transform()->parent(), line->transform());
    EXPECT_EQ(pool.CountActive(tourist), 2);

    EXPECT_TRUE(pool.Return(a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool.CountInactive(tourist), 1);
    // If the second return were accepted, the same object would wait twice and two later spawns
    // could share it.
    EXPECT_FALSE(pool.Return(a)) << "a second return is ignored";
    EXPECT_EQ(pool.CountInactive(tourist), 1);

    const Quat turn = Euler(Vec3(0, 90, 0));
    // Everything about the earlier use must be replaced: a was under line at (1, 0, 0) and now
    // gets no parent, a new place and a new turn.
    GameObject* again = pool.Spawn(tourist, Vec3(5, 0, 5), turn, nullptr);
    EXPECT_EQ(again, a) << "the returned copy comes back";
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->transform()->parent(), nullptr);
    EXPECT_EQ(again->transform()->position(), Vec3(5, 0, 5));
    EXPECT_NEAR(glm::dot(again->transform()->rotation(), turn), 1, 1e-6);
    auto* v = again->GetComponent<Visitor>();
    EXPECT_EQ(v->awakes, 1) << "reused, not made again";
    // One enable for the first spawn and one for the reuse, with the return switching the copy off
    // in between.
    EXPECT_EQ(v->enables, 2);
    EXPECT_EQ(pool.CountInactive(tourist), 0);
}

TEST_F(ObjectPoolTest, PoolsAreKeyedByTemplate) {
    ObjectPool& pool = ObjectPool::Get();
    GameObject* t = pool.Spawn(tourist, Vec3(0), Identity());
    pool.Return(t);
    GameObject* f = pool.Spawn(fisher, Vec3(0), Identity());
    EXPECT_NE(f, t) << "a returned tourist is no fisher";
    EXPECT_EQ(f->name, "Fisher");
    EXPECT_EQ(pool.CountInactive(tourist), 1);
    // The fisher spawn left the waiting tourist alone, so it is still there to be reused.
    EXPECT_EQ(pool.Spawn(tourist, Vec3(0), Identity()), t);
    // The component form hands back the copy's component.
    Visitor* fv = pool.Spawn(fisher->GetComponent<Visitor>(), Vec3(0), Identity());
    ASSERT_NE(fv, nullptr);
    EXPECT_EQ(fv->gameObject()->name, "Fisher");
    EXPECT_TRUE(pool.Return(fv));
}

TEST_F(ObjectPoolTest, ForeignGoneAndNullObjects) {
    ObjectPool& pool = ObjectPool::Get();
    EXPECT_FALSE(pool.Return(line)) << "not from the pool: untouched";
    EXPECT_TRUE(line->activeSelf());
    // The cast gives the null a GameObject type, so the call cannot be taken for the component
    // form.
    EXPECT_FALSE(pool.Return(static_cast<GameObject*>(nullptr)));
    EXPECT_EQ(pool.Spawn(static_cast<GameObject*>(nullptr), Vec3(0), Identity()), nullptr);

    // A returned copy destroyed meanwhile is never handed out.
    GameObject* a = pool.Spawn(tourist, Vec3(0), Identity());
    pool.Return(a);
    world.DestroyImmediate(a);
    // b is not compared with a, because a new object may get the address of the destroyed one. The
    // counts below show instead that the destroyed copy is neither active nor waiting.
    GameObject* b = pool.Spawn(tourist, Vec3(0), Identity());
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(pool.CountActive(tourist), 1);
    EXPECT_EQ(pool.CountInactive(tourist), 0);
}

TEST_F(ObjectPoolTest, SceneInstancePreloadsCopies) {
    // The scene is loaded into the fixture's world, so the prefab path leads to the same tourist
    // the counts ask about.
    SceneLoader::LoadText(world, R"({"objects": [{"name": "Pool", "components": [
        {"type": "ObjectPool", "preload": [{"prefab": "/Templates/Tourist", "count": 3}]}]}]})",
                          "pool.json");
    world.Frame(1 / 60.0f);  // preloads when the scene starts
    ASSERT_TRUE(ObjectPool::instance);
    ObjectPool& pool = ObjectPool::Get();
    EXPECT_EQ(&pool, ObjectPool::instance.Get()) << "the scene's pool, not a new one";
    EXPECT_EQ(pool.CountInactive(tourist), 3);
    GameObject* a = pool.Spawn(tourist, Vec3(0), Identity());
    EXPECT_EQ(pool.CountInactive(tourist), 2);
    // A preloaded copy has been woken once in all, not once for the preload and again for the
    // spawn.
    EXPECT_EQ(a->GetComponent<Visitor>()->awakes, 1);
}
