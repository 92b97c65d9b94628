// Lane steering by relative horizontal drags.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Input.h"
#include "engine/World.h"
#include "framework/SideToSideMover.h"

using namespace eng;
using Quarn::Genericsystems::Control::SideMover;

namespace {

// Steers a model on a lane with simulated drags and checks its local x after each frame. Press,
// DragTo and Release each open an input frame, write the pointer state and step the world once, so
// one call is one frame. StartScene has to come before the first press, because the mover takes
// the screen width at scene start; a test that needs another starting width or speed sets it ahead
// of that. With the fixture's 540 px width, 270 px of drag is 3 units, or 90 px per unit.
struct SideMoverTest : ::testing::Test {
    World world;
    Transform* model = nullptr;
    SideMover* mover = nullptr;

    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(Vec2(540, 960));
        Transform* lane = world.CreateGameObject("Lane")->transform();
        lane->SetPosition(Vec3(100, 0, 0));  // the lane is the parent's x axis, not the world's
        model = world.CreateGameObject("Model", lane)->transform();
        model->localPosition = Vec3(0, 1, 2);
        mover = world.CreateGameObject("Mover")->AddComponent<SideMover>();
        mover->model = model;
    }
    void TearDown() override {
        Input::Reset();
        // Input is static, so a screen size changed by one test would otherwise stay for whatever
        // runs next.
        Input::SetScreenSize(Vec2(540, 960));
    }
    void StartScene() { Step(); }
    void Step() {
        Input::BeginFrame();
        world.Frame(1.0f / 60);
    }
    void Press(float x) {
        Input::BeginFrame();
        // Position and button change in the same frame, so the drag starts at x and not where the
        // pointer was before.
        Input::SetMousePosition(Vec2(x, 400));
        Input::SetMouseButton(0, true);
        world.Frame(1.0f / 60);
    }
    void DragTo(float x) {
        Input::BeginFrame();
        Input::SetMousePosition(Vec2(x, 400));
        world.Frame(1.0f / 60);
    }
    void Release() {
        Input::BeginFrame();
        Input::SetMouseButton(0, false);
        world.Frame(1.0f / 60);
    }
    float X() const { return model->localPosition.x; }
};

}  // namespace

TEST_F(SideMoverTest, DragsMoveRelativeToTheDragStartAndClampAtTheLaneEdges) {
    StartScene();
    struct Step {
        float pointerX;
        float wantX;
    };
    // Pressed at 270 (the middle). Half the width to the right reaches the edge; beyond it the
    // unclamped value still grows, so on the way back the model leaves the edge only below it.
    const std::vector<Step> steps = {
        {270, 0}, {405, 1.5f}, {540, 3}, {600, 3}, {560, 3}, {540, 3}, {500, 3 * (230.0f / 270)}, {0, -3}, {-100, -3},
    };
    Press(steps[0].pointerX);
    // Traced at 90 px per unit: 405 is 135 px from the press and gives 1.5; 600 gives 3.67 and is
    // held at 3; 560 gives 3.22 and still holds; 500 gives 2.56 and leaves the edge.
    for (const Step& s : steps) {
        DragTo(s.pointerX);
        EXPECT_NEAR(X(), s.wantX, 1e-5f) << "pointer at " << s.pointerX;
    }
    EXPECT_EQ(model->localPosition.y, 1);
    EXPECT_EQ(model->localPosition.z, 2);
    // The lane's parent sits at x = 100, so the left edge is 97 in the world; a clamp on world x
    // would fail here.
    EXPECT_NEAR(model->position().x, 100 - 3, 1e-4f);
}

TEST_F(SideMoverTest, ANewDragStartsFromWhereTheModelIs) {
    StartScene();
    Press(100);
    DragTo(190);  // +1 unit
    Release();
    DragTo(500);  // not pressed: nothing happens
    EXPECT_NEAR(X(), 1, 1e-5f);
    Press(500);
    EXPECT_NEAR(X(), 1, 1e-5f) << "pressing alone does not jump the model";
    // 45 px to the left is -0.5, added to the 1 the model had when this drag began.
    DragTo(455);  // -0.5 unit
    EXPECT_NEAR(X(), 0.5f, 1e-5f);
}

TEST_F(SideMoverTest, SpeedScalesTheDrag) {
    mover->speed = 0.5f;
    StartScene();
    Press(0);
    DragTo(270);
    EXPECT_NEAR(X(), 1.5f, 1e-5f);
}

TEST_F(SideMoverTest, ScreenWidthIsReadOnceAtSceneStart) {
    StartScene();
    // Were the width read during the drag, 270 px of 1080 would move the model 1.5 units and not
    // 3.
    Input::SetScreenSize(Vec2(1080, 1920));
    Press(270);
    DragTo(540);
    EXPECT_NEAR(X(), 3, 1e-5f) << "a drag of half the width read at start";
}

TEST_F(SideMoverTest, ZeroScreenWidthGivesNoNaN) {
    Input::SetScreenSize(Vec2(0, 0));
    // A start away from 0 shows up a model that is reset to the middle as well as one that moves.
    model->localPosition.x = 1;
    StartScene();
    EXPECT_EQ(mover->_screenWidth, 0);
    Press(270);
    // The first position has no movement, where dividing by the width would be 0 / 0; the others
    // would divide a non-zero distance by 0.
    for (float x : {270.0f, 400.0f, 0.0f}) {
        DragTo(x);
        ASSERT_TRUE(IsFinite(model->localPosition)) << "pointer at " << x;
        EXPECT_EQ(X(), 1) << "pointer at " << x;
    }
}

TEST_F(SideMoverTest, DisabledIgnoresInputAndEnablingStartsANewDrag) {
    StartScene();
    Press(270);
    DragTo(360);  // +1
    mover->DisableMovement();
    DragTo(540);
    Release();
    Press(0);
    DragTo(100);
    EXPECT_NEAR(X(), 1, 1e-5f);
    // Enabled while held at 100: the drag restarts there, from x = 1.
    mover->EnableMovement();
    EXPECT_FALSE(mover->disableMovement);
    // 45 px from 100 adds 0.5. Measured from the press at 0, the drag would give 1 + 145 / 90,
    // about 2.6.
    DragTo(145);
    EXPECT_NEAR(X(), 1.5f, 1e-5f);
}
