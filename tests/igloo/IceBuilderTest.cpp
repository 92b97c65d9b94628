// The melting ice structure on its own: layers from block heights, health split per layer, melting
// from the top, refilling from the bottom with the rest of a cube passed on, the intake threshold,
// the blocks' look, and the reveal.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/Haptics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "island/buildings/BuildCube.h"
#include "island/buildings/IceBuilder.h"
#include "island/player/CollectibleIce.h"

using eng::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

class Structure : public ::testing::Test {
protected:
    eng::World world;
    IceBuilder* builder = nullptr;
    std::vector<BuildCube*> blocks;  // in scene order
    eng::RecordingHapticsBackend* haptics = nullptr;

    void SetUp() override {
        eng::Random::InitState(11);
        haptics = &eng::Haptics::UseRecorder();
        eng::Haptics::SetEnabled(true);
    }

    // A structure whose blocks sit at `heights` (local y), spread along x so none share a place.
    void Make(const std::vector<float>& heights) {
        eng::GameObject* root = world.CreateGameObject("House");
        root->transform()->localPosition = Vec3(0, 0.5f, 0);
        builder = root->AddComponent<IceBuilder>();
        for (size_t i = 0; i < heights.size(); i++) {
            eng::GameObject* go = world.CreateGameObject("Block " + std::to_string(i), root->transform());
            go->transform()->localPosition = Vec3(static_cast<float>(i), heights[i], 0);
            go->AddComponent<eng::MeshRenderer>();
            blocks.push_back(go->AddComponent<BuildCube>());
            builder->buildCubes.emplace_back(blocks.back());
        }
    }
    // Four blocks on top, three below: two layers.
    void MakeTwoLayers(float cubes, float meltTime) {
        Make({1, 1, 1, 1, 0, 0, 0});
        builder->Build(cubes, meltTime);
    }
    IceCubeGroups& Layer(size_t i) { return builder->_iceCubeGroups.at(i); }
    static float Health(const IceCubeGroups& g) {
        float s = 0;
        for (auto& c : g.cubes) s += c->health;
        return s;
    }
    static float Full(const IceCubeGroups& g) {
        float s = 0;
        for (auto& c : g.cubes) s += c->_maxHealth;
        return s;
    }
    void MeltFrames(int n) {
        for (int i = 0; i < n; i++) {
            world.Frame(kDt);
            builder->MeltUpdate();
        }
    }
    // Every block at `share` of its full health.
    void FillTo(float share) {
        for (BuildCube* b : blocks) b->health = b->_maxHealth * share;
        builder->CalculateCurrentHealth();
    }
    CollectibleIce* MakeIce(Vec3 at) {
        eng::GameObject* go = world.CreateGameObject("Ice");
        go->transform()->localPosition = at;
        go->AddComponent<eng::MeshRenderer>();
        return go->AddComponent<CollectibleIce>();
    }
    static float MeltLook(BuildCube* b) { return b->_myMaterial->material.GetFloat("_Melt"); }
    static float FireLook(BuildCube* b) { return b->_myMaterial->material.GetFloat("_Fire"); }
};

}  // namespace

TEST_F(Structure, BlocksShareALayerBelowThirteenHundredthsApart) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::vector<size_t> layerSizes;  // highest first
    };
    const Case cases[] = {
        {"0.12 apart share", {0, 0.12f}, {2}},
        {"0.13 apart split", {0, 0.13f}, {1, 1}},
        {"three rows", {0, 0, 0.5f, 0.5f, 0.5f, 1}, {1, 3, 2}},
        // Measured from the layer's first (highest) block, not from its nearest member.
        {"no chaining", {0.2f, 0.1f, 0}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks.clear();
        Make(c.heights);
        builder->Build(12, 6);
        std::vector<size_t> sizes;
        for (auto& g : builder->_iceCubeGroups) sizes.push_back(g.cubes.size());
        EXPECT_EQ(sizes, c.layerSizes);
        // Highest first, and only the last layer is the bottom.
        for (size_t g = 0; g < builder->_iceCubeGroups.size(); g++)
            for (auto& cube : builder->_iceCubeGroups[g].cubes) {
                EXPECT_EQ(cube->amIButtom, g + 1 == builder->_iceCubeGroups.size());
                if (g > 0) {
                    EXPECT_LT(cube->transform()->localPosition.y, builder->_iceCubeGroups[g - 1].height);
                }
            }
        world.DestroyImmediate(builder->gameObject());
    }
}

TEST_F(Structure, EveryLayerHoldsAnEqualShareSplitByBoundedWeights) {
    Make({0, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1});
    builder->Build(30, 10);
    ASSERT_EQ(builder->_iceCubeGroups.size(), 3u);
    EXPECT_FLOAT_EQ(builder->totalHealth, 30);
    EXPECT_FLOAT_EQ(builder->TotalMeltTime, 10);
    for (auto& g : builder->_iceCubeGroups) {
        EXPECT_FLOAT_EQ(g.GroupHealth, 10);
        EXPECT_NEAR(Full(g), 10, 1e-4f);
        EXPECT_NEAR(Health(g), 10, 1e-4f);
        // Weights between 0.5 and 1: no block holds more than twice another of its layer.
        float lo = 1e9f, hi = 0;
        for (auto& c : g.cubes) {
            lo = std::min(lo, c->_maxHealth);
            hi = std::max(hi, c->_maxHealth);
            EXPECT_NEAR(c->_meltSpeed, 3.0f / static_cast<float>(g.cubes.size()), 1e-6f);
            EXPECT_FLOAT_EQ(MeltLook(c.Get()), 0) << "a full block looks intact";
        }
        EXPECT_LE(hi, 2 * lo + 1e-5f);
    }
    EXPECT_NEAR(builder->CurrentHealthPercent(), 1, 1e-6f);
    EXPECT_NEAR(builder->currentHealth(), 30, 1e-4f);

    // The split is drawn anew each start; the layer totals are not.
    std::vector<float> first;
    for (auto& c : builder->_iceCubeGroups[0].cubes) first.push_back(c->_maxHealth);
    builder->Build(30, 10);
    std::vector<float> second;
    for (auto& c : builder->_iceCubeGroups[0].cubes) second.push_back(c->_maxHealth);
    EXPECT_NE(first, second);
}

TEST_F(Structure, TheTopLayerMeltsAwayBeforeTheNextStarts) {
    // 20 health in 10 s: 2 per second; each layer holds 10.
    MakeTwoLayers(20, 10);
    builder->StartMelt();
    EXPECT_TRUE(builder->_melting);
    MeltFrames(60);
    // All four top blocks still have ice after a second, so the layer lost the nominal 2.
    EXPECT_NEAR(Health(Layer(0)), 8, 1e-3f);
    EXPECT_FLOAT_EQ(Health(Layer(1)), Full(Layer(1)));
    EXPECT_NEAR(builder->currentHealth(), 18, 1e-3f);
    for (auto& c : Layer(0).cubes) EXPECT_GT(MeltLook(c.Get()), 0);
    EXPECT_FLOAT_EQ(FireLook(blocks[0]), 1) << "the fire look is fully in after 0.5 s";

    int frames = 60;
    while (Health(Layer(0)) > 0 && frames < 6000) {
        EXPECT_FLOAT_EQ(Health(Layer(1)), Full(Layer(1))) << "frame " << frames;
        MeltFrames(1);
        frames++;
    }
    // Blocks that run dry first slow the layer down: it takes longer than 5 s.
    EXPECT_GT(frames, 300);
    for (auto& c : Layer(0).cubes) {
        EXPECT_FALSE(c->gameObject()->activeSelf()) << "a melted upper block is hidden";
        EXPECT_FLOAT_EQ(MeltLook(c.Get()), 1);
    }
    MeltFrames(6000);
    EXPECT_FLOAT_EQ(builder->currentHealth(), 0);
    for (auto& c : Layer(1).cubes) {
        EXPECT_TRUE(c->gameObject()->activeSelf()) << "the bottom layer stays";
        EXPECT_FLOAT_EQ(MeltLook(c.Get()), 0.9f);
    }
    builder->StopMelt();
    EXPECT_FALSE(builder->_melting);
    MeltFrames(30);
    EXPECT_FLOAT_EQ(FireLook(blocks[0]), 0);
}

TEST_F(Structure, DecorationsLeaveWithTheFirstMeltAndComeBackOnlyWhenFilledPastFull) {
    Make({1, 0});
    eng::GameObject* flag = world.CreateGameObject("Flag", blocks[1]->transform());
    blocks[1]->OnStartMeltingDisableObjects.emplace_back(flag);
    builder->Build(2, 2);
    builder->StartMelt();
    // Melt the top block away and eat into the bottom one.
    while (blocks[1]->health >= blocks[1]->_maxHealth) MeltFrames(1);
    EXPECT_FALSE(flag->activeSelf());
    float a = 0.01f;
    blocks[1]->AddHealth(a);
    EXPECT_FALSE(flag->activeSelf()) << "an addition that does not reach full leaves them off";
    a = 5;
    EXPECT_TRUE(blocks[1]->AddHealth(a));
    EXPECT_TRUE(flag->activeSelf());
    EXPECT_FALSE(blocks[1]->AddHealth(a)) << "a full block takes nothing";
}

TEST_F(Structure, NeedsACubeOnlyBelowNinetyNinePercentAndNotWhileMelting) {
    MakeTwoLayers(30, 10);
    struct Case {
        float share;
        bool melting, needs;
    };
    for (Case c : {Case{0.985f, false, true}, Case{0.995f, false, false}, Case{0.989f, false, true},
                   Case{1.0f, false, false}, Case{0.985f, true, false}, Case{0.2f, true, false}, Case{0, false, true}}) {
        FillTo(c.share);
        builder->_melting = c.melting;
        EXPECT_EQ(builder->NeedIceCube(), c.needs) << c.share << (c.melting ? " melting" : "");
    }
}

TEST_F(Structure, ACubeFillsFromTheBottomAndPassesItsRestOn) {
    MakeTwoLayers(20, 10);
    builder->StartMelt();
    // Melt the top layer away, then 1.5 health out of the bottom.
    while (Health(Layer(0)) > 0) MeltFrames(1);
    const float bottomFull = Full(Layer(1));
    while (Health(Layer(1)) > bottomFull - 1.5f) MeltFrames(1);
    builder->StopMelt();
    world.RunSeconds(1);
    BuildCube* first = Layer(1).cubes[0].Get();
    BuildCube* second = Layer(1).cubes[1].Get();
    // Arrange: the first bottom block lacks 0.4, the second 0.9, the third is full.
    for (auto& c : Layer(1).cubes) c->health = c->_maxHealth;
    first->health = first->_maxHealth - 0.4f;
    second->health = second->_maxHealth - 0.9f;
    builder->CalculateCurrentHealth();
    const float before = builder->currentHealth();
    const size_t softBefore = haptics->requests.size();

    CollectibleIce* ice = MakeIce({0, 1, -6});
    bool landed = false;
    builder->AddHealth(ice, [&] { landed = true; });
    // The health counts at once; the top stays melted until the bottom is full.
    EXPECT_NEAR(builder->currentHealth(), before + 1, 1e-4f);
    EXPECT_FLOAT_EQ(first->health, first->_maxHealth);
    EXPECT_NEAR(second->health, second->_maxHealth - 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(Health(Layer(0)), 0);
    for (auto& c : Layer(0).cubes) EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(ice->transform()->parent(), builder->transform());
    EXPECT_EQ(haptics->requests.size(), softBefore + 1);
    EXPECT_EQ(haptics->requests.back().preset, eng::HapticPreset::SoftImpact);

    // Both filled blocks wobble, the second 0.01 s after the first; the full third does not.
    EXPECT_TRUE(first->playingRefillAnim);
    EXPECT_TRUE(second->playingRefillAnim);
    EXPECT_FALSE(Layer(1).cubes[2]->playingRefillAnim);
    const Vec3 firstHome = first->startLocalPos, secondHome = second->startLocalPos;
    world.Frame(kDt);
    const float out1 = glm::distance(first->transform()->localPosition, firstHome);
    const float out2 = glm::distance(second->transform()->localPosition, secondHome);
    EXPECT_GT(out2, 0);
    EXPECT_GT(out1, out2) << "the second one started 0.01 s later";

    // The cube lands on the top layer's first block after 0.5 s, then goes.
    const Vec3 target = Layer(0).cubes[0]->transform()->position();
    world.RunFrames(28);
    EXPECT_FALSE(landed);
    EXPECT_LT(glm::distance(ice->transform()->position(), target), 0.5f);
    world.RunFrames(2);
    EXPECT_TRUE(landed);
    world.Frame(kDt);
    EXPECT_EQ(world.Find("/House/Ice"), nullptr);
    EXPECT_FALSE(first->playingRefillAnim);
    EXPECT_EQ(first->transform()->localPosition, firstHome);
    EXPECT_EQ(second->transform()->localPosition, secondHome);
}

TEST_F(Structure, TheFirstCubeToReachAMeltedUpperBlockShowsItAgain) {
    Make({1, 0});
    builder->Build(2, 1);
    builder->StartMelt();
    MeltFrames(600);
    builder->StopMelt();
    ASSERT_FALSE(blocks[0]->gameObject()->activeSelf());
    // The bottom block takes the first cube whole; the second spills into the top one.
    builder->AddHealth(MakeIce({0, 0, 0}), {});
    EXPECT_FALSE(blocks[0]->gameObject()->activeSelf());
    builder->AddHealth(MakeIce({0, 0, 0}), {});
    EXPECT_TRUE(blocks[0]->gameObject()->activeSelf());
    EXPECT_LT(MeltLook(blocks[0]), 1);
}

TEST_F(Structure, RevealRaisesEveryBlockBackToItsPlace) {
    MakeTwoLayers(20, 10);
    std::vector<Vec3> places;
    for (auto& c : builder->buildCubes) places.push_back(c->transform()->position());
    builder->PlayRevealAnim();
    EXPECT_EQ(builder->buildCubes[0]->transform()->position(), places[0]) << "one frame passes first";
    world.Frame(kDt);
    for (auto& c : builder->buildCubes) {
        EXPECT_FLOAT_EQ(c->transform()->position().y, 0);
        EXPECT_FLOAT_EQ(c->transform()->localScale.y, 0);
    }
    // The last block (index 6) has moved home after 0.15 + 0.06 + 0.25 s.
    world.RunSeconds(0.5);
    for (size_t i = 0; i < places.size(); i++) {
        EXPECT_NEAR(glm::distance(builder->buildCubes[i]->transform()->position(), places[i]), 0, 1e-5f) << i;
        EXPECT_NEAR(glm::distance(builder->buildCubes[i]->transform()->localScale, Vec3(1)), 0, 1e-6f) << i;
    }
    EXPECT_NEAR(builder->CurrentHealthPercent(), 1, 1e-6f);
}
