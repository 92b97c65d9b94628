// Meshes with their own materials, material tweens, and particle bursts that end and remove themselves.
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace eng;

namespace {
// Checks what materials, their tweens and particle emitters hold after simulated frames. Tests
// build objects in a world, step it with RunFrames, RunSeconds or Frame, then read the component
// fields back. Burst sets up an emitter for the tests about how a burst ends. Those tests watch
// the object through a Ref, which turns empty on removal, because the raw emitter pointer dangles
// once its object is gone.
struct RenderTest : ::testing::Test {
    World world;
};

// The particles are spawned inside Play, so count has to be set between Stop and Play. The emitter
// comes back already playing.
ParticleEmitter* Burst(World& w, int count, float lifetime, bool destroyOnEnd) {
    GameObject* go = w.CreateGameObject("Poof");
    auto* e = go->AddComponent<ParticleEmitter>();  // plays at once: it comes up on creation
    e->Stop();
    e->count = count;
    e->lifetime = lifetime;
    e->destroyOnEnd = destroyOnEnd;
    e->Play();
    return e;
}
}  // namespace

TEST_F(RenderTest, MaterialCopiesAreIndependent) {
    GameObject* cube = world.CreateGameObject("Cube");
    auto* r = cube->AddComponent<MeshRenderer>();
    r->material.SetColor(Color(1, 0, 0));
    r->material.SetFloat("_Melt", 0.2f);

    GameObject* copy = world.Instantiate(*cube);
    auto* c = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->material == r->material);
    c->material.SetFloat("_Melt", 0.9f);
    c->material.SetColor(Material::kBaseColor, Color(0, 0, 1));
    EXPECT_EQ(r->material.GetFloat("_Melt"), 0.2f);
    EXPECT_EQ(r->material.color(), Color(1, 0, 0));
    // The other direction: with a shared property table, a property added to the original would
    // turn up in the copy.
    r->material.SetFloat("_Fire", 1);
    EXPECT_FALSE(c->material.HasProperty("_Fire"));
}

TEST_F(RenderTest, MaterialPropertiesByNameAndId) {
    Material m;
    EXPECT_EQ(m.color(), Color::White()) << "a fresh material is white";
    EXPECT_FALSE(m.HasProperty("_Melt"));
    EXPECT_EQ(m.GetFloat("_Melt"), 0) << "an unset property reads 0";
    EXPECT_EQ(m.GetColor("_Tint"), Color::Clear());
    // The id belongs to the name, not to one material, so it can be looked up once and kept.
    // Writing by id and reading by string shows that both reach the same entry.
    static const int melt = Material::PropertyToID("_Melt");
    m.SetFloat(melt, 0.4f);
    EXPECT_EQ(m.GetFloat("_Melt"), 0.4f);
    EXPECT_TRUE(m.HasProperty(melt));
    EXPECT_EQ(IdToName(melt), "_Melt");
}

TEST_F(RenderTest, SceneSetsMeshColourAndProperties) {
    auto roots = SceneLoader::LoadText(world, R"({"objects": [{"name": "Block", "components": [
        {"type": "MeshRenderer", "mesh": "cylinder", "color": "#FF000080",
         "material": {"_Melt": 0.25, "_Fire": 0, "_Glow": [0, 1, 0]}}]}]})",
                                       "block.json");
    auto* r = roots.at(0)->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, PrimitiveType::Cylinder);
    // The last two hex digits are alpha: 0x80 is 128, about 0.502 of 255.
    EXPECT_NEAR(r->material.color().a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(r->material.color().r, 1);
    EXPECT_EQ(r->material.GetFloat("_Melt"), 0.25f);
    // _Fire is given as 0, which is also what an unset property reads, so only HasProperty can
    // tell that the scene set it.
    EXPECT_TRUE(r->material.HasProperty("_Fire"));
    EXPECT_EQ(r->material.GetColor("_Glow"), Color(0, 1, 0));

    // Light has a field called "type", so it takes the class-keyed form.
    roots = SceneLoader::LoadText(world, R"({"objects": [{"name": "Lamp", "components": [
        {"Light": {"type": "point", "range": 4, "color": [1, 0.9, 0.8]}}]}]})", "lamp.json");
    auto* l = roots.at(0)->GetComponent<Light>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, LightType::Point);
    EXPECT_EQ(l->range, 4);
}

TEST_F(RenderTest, BadMeshDataIsRefused) {
    struct Case {
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "sphre"})", "mesh: expected one of \"box\", \"sphere\""},
        {R"({"type": "MeshRenderer", "mesh": 9})", "mesh: expected one of"},
        {R"({"type": "MeshRenderer", "material": {"_Melt": true}})", "material/_Melt: expected a number (float property) or a colour"},
        {R"({"type": "MeshRenderer", "material": {"_Tint": "#12"}})", "material/_Tint: expected a colour"},
        {R"({"Light": {"type": "spot"}})", "type: expected one of \"directional\", \"point\""},
    };
    // Each case gets a new world, so whatever a refused scene leaves behind cannot reach the next
    // case. Only SceneError counts as a refusal.
    for (const Case& c : cases) {
        World w;
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}";
        try {
            SceneLoader::LoadText(w, text, "x.json");
            ADD_FAILURE() << c.component << " loaded";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(RenderTest, MaterialTweensFollowTheRenderer) {
    GameObject* block = world.CreateGameObject("Block");
    auto* r = block->AddComponent<MeshRenderer>();
    r->material.SetFloat("_Fire", 0);
    r->DoFloat("_Fire", 1, 0.5f).SetEase(Ease::Linear);
    r->DoColor(Color(0, 0, 0, 1), 0.5f).SetEase(Ease::Linear);
    world.RunFrames(15);
    // 15 frames are 0.25 s, half of the tween, so _Fire is halfway from 0 to 1 and green halfway
    // from the default white's 1 to 0.
    EXPECT_NEAR(r->material.GetFloat("_Fire"), 0.5f, 1e-5);
    EXPECT_NEAR(r->material.color().g, 0.5f, 1e-5);
    world.RunFrames(15);
    EXPECT_FLOAT_EQ(r->material.GetFloat("_Fire"), 1);
    r->DoFloat("_Fire", 0, 0.5f);
    world.RunFrames(5);
    // The first two tweens ended at frame 30 and no longer count, so one is left to kill.
    EXPECT_EQ(Tweens::Kill(r), 1) << "the tween's target is the renderer";
    const float stopped = r->material.GetFloat("_Fire");
    world.RunFrames(30);
    EXPECT_EQ(r->material.GetFloat("_Fire"), stopped);
}

TEST_F(RenderTest, BurstRemovesItsObjectWhenTheLastParticleDies) {
    ParticleEmitter* e = Burst(world, 5, 0.5f, true);
    Ref<GameObject> go = e->gameObject();
    e->lifetimeRandom = 0;
    world.RunSeconds(0.4);
    ASSERT_TRUE(go);
    EXPECT_EQ(e->particleCount(), 5u);
    EXPECT_TRUE(e->isPlaying());
    world.RunSeconds(0.2);
    EXPECT_FALSE(go) << "removed at the end of the frame its last particle died";
}

TEST_F(RenderTest, BurstWithoutDestroyOnEndStays) {
    ParticleEmitter* e = Burst(world, 3, 0.2f, false);
    Ref<GameObject> go = e->gameObject();
    world.RunSeconds(0.5);
    ASSERT_TRUE(go);
    EXPECT_FALSE(e->isPlaying());
    EXPECT_EQ(e->particleCount(), 0u);
    e->Play();
    EXPECT_EQ(e->particleCount(), 3u) << "it can play again";
}

TEST_F(RenderTest, EmptyOrHiddenBursts) {
    // No particles at all: it ends, and goes, in the next frame.
    Ref<GameObject> empty = Burst(world, 0, 1, true)->gameObject();
    world.Frame(1 / 60.0f);
    EXPECT_FALSE(empty);
    // Hiding an effect ends it without removing it.
    ParticleEmitter* e = Burst(world, 4, 1, true);
    Ref<GameObject> go = e->gameObject();
    go->SetActive(false);
    // Read before another frame runs: SetActive(false) itself drops the particles.
    EXPECT_EQ(e->particleCount(), 0u);
    world.RunSeconds(2);
    EXPECT_TRUE(go);
}

TEST_F(RenderTest, ParticlesMoveInTheConeAndFall) {
    GameObject* go = world.CreateGameObject("Jet");
    go->transform()->localPosition = Vec3(1, 2, 3);
    go->transform()->localRotation = Euler(Vec3(0, 0, 90));  // up turns to -x
    auto* e = go->AddComponent<ParticleEmitter>();
    e->Stop();
    e->spreadAngle = 0;
    e->speed = 2;
    e->gravity = 10;
    e->count = 4;
    e->lifetime = 1;
    e->Play();
    world.RunFrames(15);  // 0.25 s
    ASSERT_EQ(e->particleCount(), 4u);
    for (const Particle& p : e->particles()) {
        // The emitter's up is -x, so speed 2 gives -2 on x and a position of 1 - 2 * 0.25 = 0.5.
        // Gravity ignores the rotation: 10 * 0.25 s takes 2.5 off y.
        EXPECT_NEAR(p.velocity.x, -2, 1e-4);
        EXPECT_NEAR(p.velocity.y, -2.5f, 1e-4) << "gravity pulls down in the world";
        EXPECT_NEAR(p.position.x, 1 - 0.5f, 1e-4);
        EXPECT_LT(p.position.y, 2);
        // A quarter of the 1 s life has passed, so the size is a quarter of the way to endSize and
        // alpha has faded from 1 to 0.75.
        EXPECT_NEAR(e->SizeAt(p), e->size * Lerp(1.0f, e->endSize, 0.25f), 1e-5);
        EXPECT_NEAR(e->ColorAt(p).a, 0.75f, 1e-5);
    }
}

TEST_F(RenderTest, BurstsAreReproducibleAndDrawOnceFromTheGameRandom) {
    // Each run reseeds the shared generator and uses a new world, so runs differ only in count.
    // Positions are copied out because the emitter goes with its world when the lambda returns.
    auto positions = [](int count) {
        World w;
        Random::InitState(42);
        GameObject* go = w.CreateGameObject("Puff");
        auto* e = go->AddComponent<ParticleEmitter>();
        e->count = count;
        e->radius = 0.5f;
        e->spreadAngle = 60;
        e->speedRandom = 0.5f;
        e->Stop();
        e->Play();
        w.RunFrames(3);
        std::vector<Vec3> out;
        for (auto& p : e->particles()) out.push_back(p.position);
        return std::make_pair(out, Random::State());
    };
    auto [a, stateA] = positions(8);
    auto [b, stateB] = positions(8);
    EXPECT_EQ(a, b);
    auto [c, stateC] = positions(80);
    EXPECT_EQ(stateA, stateC) << "the burst's size does not change what the game draws next";
    // Equal positions would mean that the random offsets do not vary from particle to particle.
    for (size_t i = 1; i < a.size(); i++) EXPECT_NE(a[i], a[0]);
}
