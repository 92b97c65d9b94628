// The carried stack: capacity and its marker, the cubes' flight into their slots, the column's
// sway, and the order cubes leave in.
#include <gtest/gtest.h>

#include <set>

#include "tests/island_player/IslandFixture.h"

using namespace iptest;
using eng::Vec3;

class Stack : public Island {
protected:
    eng::Transform* point() const { return stack()->stackPoint.Get(); }
    bool MarkerShown() const { return Go("/Canvas/Max")->activeSelf(); }
    float HoldWeight() const { return animator()->GetLayerWeight(animator()->GetLayerIndex("StackHold")); }
    // Runs until every cube has landed; returns the frames it took.
    int Land(const std::vector<CollectibleIce*>& cubes) {
        return FramesUntil([&] {
            for (auto* c : cubes)
                if (!c->hasArrivedToStacks) return false;
            return true;
        });
    }
};

TEST_F(Stack, CapacityGrowsByTwoPerStorageLevel) {
    Start();
    Frames(2);
    struct Case {
        int level, capacity;
    };
    for (Case c : {Case{1, 8}, Case{2, 10}, Case{5, 16}}) {
        counter("/Storage")->SetLevelIndex(c.level);
        EXPECT_EQ(stack()->Capacity(), c.capacity) << "level " << c.level;
    }
}

TEST_F(Stack, MarkerShowsWhenTheEighthCubeArrivesAndFollowsAnUpgrade) {
    Start();
    Frames(2);
    std::vector<CollectibleIce*> cubes;
    for (int i = 0; i < 8; i++) {
        EXPECT_FALSE(stack()->CheckIfStacksFull()) << i;
        cubes.push_back(MakeCube({2, 0, 2}));
        cubes.back()->LerpToPlayer();
        EXPECT_EQ(MarkerShown(), i == 7) << "after cube " << i + 1;
    }
    EXPECT_TRUE(stack()->CheckIfStacksFull());
    EXPECT_EQ(HoldWeight(), 1);

    // Adding a carried cube again neither doubles it nor loses the marker.
    stack()->AddCollectable(cubes[3]);
    EXPECT_EQ(stack()->collectables.size(), 8u);
    EXPECT_TRUE(MarkerShown());

    // Capacity level 2: ten fit, so eight no longer show the marker.
    counter("/Storage")->SetLevelIndex(2);
    player()->UpgradeChecker();
    EXPECT_FALSE(MarkerShown());
    EXPECT_FALSE(stack()->CheckIfStacksFull());
    for (int i = 0; i < 2; i++) MakeCube({2, 0, 2})->LerpToPlayer();
    EXPECT_TRUE(MarkerShown());

    // Leaving a depot hides it whatever the count; the check shows it again while full.
    stack()->HideMaxUi();
    EXPECT_FALSE(MarkerShown());
    stack()->CheckMaxUi();
    EXPECT_TRUE(MarkerShown());
}

TEST_F(Stack, CubesLeaveTopFirstAndAnEmptyStackGivesNothing) {
    Start();
    Frames(2);
    EXPECT_EQ(stack()->RemoveCollectable(), nullptr);
    EXPECT_FALSE(stack()->GetIfHaveAnyStack());
    std::vector<CollectibleIce*> cubes;
    for (int i = 0; i < 8; i++) {
        cubes.push_back(MakeCube({2, 0, 2}));
        cubes.back()->LerpToPlayer();
    }
    Land(cubes);
    ASSERT_TRUE(MarkerShown());
    for (int i = 7; i >= 0; i--) {
        EXPECT_TRUE(stack()->CheckIfAnyStackAvailable());
        EXPECT_EQ(stack()->RemoveCollectable(), cubes[static_cast<size_t>(i)]);
        EXPECT_FALSE(MarkerShown());
        EXPECT_EQ(HoldWeight(), i > 0 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(stack()->RemoveCollectable(), nullptr);
    EXPECT_FALSE(stack()->CheckIfAnyStackAvailable());
    // A cube that left is still one that arrived once.
    EXPECT_TRUE(cubes[0]->hasArrivedToStacks);
}

TEST_F(Stack, FlightArcsUpAndLandsInItsOwnSlot) {
    Start();
    Frames(2);
    const Vec3 slot = point()->position();
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(testing::Message() << "cube " << i);
        CollectibleIce* cube = MakeCube({3, 0, 3});
        cube->LerpToPlayer();
        float peak = cube->transform()->position().y;
        const int frames = FramesUntil([&] {
            peak = std::max(peak, cube->transform()->position().y);
            return cube->hasArrivedToStacks;
        });
        // 0.4 s of flight at 60 frames a second.
        EXPECT_GE(frames, 24);
        EXPECT_LE(frames, 25);
        const Vec3 at = slot + Vec3(0, 0.2f * static_cast<float>(i), 0);
        EXPECT_NEAR(glm::distance(cube->transform()->position(), at), 0, 1e-5f);
        EXPECT_EQ(cube->transform()->parent(), stack()->stacks.Get());
        // Half-way the target is about 3 above the slot: the cube passes well above both ends.
        EXPECT_GT(peak, at.y + 0.8f);
    }
    EXPECT_EQ(Soft(), 3u);
    EXPECT_EQ(sounds->Count("cube_stack"), 3u);
    int poofs = 0;
    for (auto& go : world->objects()) poofs += go->name == "Poof" && go->activeSelf();
    EXPECT_GE(poofs, 1);
}

TEST_F(Stack, TwoCubesSentInOneFrameTakeConsecutiveSlots) {
    Start();
    Frames(2);
    const Vec3 slot = point()->position();
    CollectibleIce* a = MakeCube({3, 0, 3});
    CollectibleIce* b = MakeCube({-3, 0, 3});
    a->LerpToPlayer();
    b->LerpToPlayer();
    ASSERT_EQ(stack()->collectables.size(), 2u);
    Land({a, b});
    EXPECT_NEAR(glm::distance(a->transform()->position(), slot), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(b->transform()->position(), slot + Vec3(0, 0.2f, 0)), 0, 1e-5f);
}

TEST_F(Stack, RestartedFlightLandsOnceAndIsCarriedOnce) {
    Start();
    Frames(2);
    CollectibleIce* cube = MakeCube({3, 0, 3});
    cube->LerpToPlayer();
    Frames(10);
    const Vec3 midway = cube->transform()->position();
    cube->LerpToPlayer();
    EXPECT_EQ(stack()->collectables.size(), 1u);
    // It starts again from where it was, not from where it first took off.
    EXPECT_NEAR(glm::distance(cube->transform()->position(), midway), 0, 1e-5f);
    const int frames = Land({cube});
    EXPECT_GE(frames, 24);
    Frames(30);
    EXPECT_EQ(Soft(), 1u);
    EXPECT_EQ(sounds->Count("cube_stack"), 1u);
}

TEST_F(Stack, ColumnSwaysBehindTheHandAndStaysPacked) {
    Start();
    Frames(2);
    std::vector<CollectibleIce*> cubes;
    for (int i = 0; i < 3; i++) {
        cubes.push_back(MakeCube({2, 0, 2}));
        cubes.back()->LerpToPlayer();
    }
    Land(cubes);
    Frames(2);
    Go("/Player/Char/Hand")->transform()->localPosition.x += 1;
    Frames(1);  // the stack point reaches the hand after this frame's layout
    EXPECT_NEAR(cubes[0]->transform()->localPosition.x, 0, 1e-5f);
    Frames(1);
    // Each cube closes min(1, 12 x 1/60) = 0.2 of its gap to the one below per frame.
    const float xs[] = {1, 0.2f, 0.04f};
    for (size_t i = 0; i < 3; i++) {
        const Vec3 p = cubes[i]->transform()->localPosition;
        EXPECT_NEAR(p.x, xs[i], 1e-5f) << i;
        EXPECT_NEAR(p.y, 0.2f * static_cast<float>(i), 1e-5f) << i;
        EXPECT_NEAR(p.z, 0, 1e-5f) << i;
    }
    Frames(120);
    for (size_t i = 0; i < 3; i++) EXPECT_NEAR(cubes[i]->transform()->localPosition.x, 1, 1e-3f) << i;
}

TEST_F(Stack, CubesDifferSlightlyInShade) {
    Start();
    std::set<float> shades;
    for (int i = 0; i < 12; i++) {
        const eng::Color c = MakeCube({0, 0, 5})->_renderer->material.GetColor("_BaseColor");
        EXPECT_GE(c.r, 0.75f);
        EXPECT_LE(c.r, 0.9f);
        EXPECT_EQ(c.g, c.r);
        EXPECT_EQ(c.b, c.r);
        EXPECT_EQ(c.a, c.r);
        shades.insert(c.r);
    }
    EXPECT_GT(shades.size(), 6u);
}
