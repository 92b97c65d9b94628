// The floating joystick as a thumb drives it.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Joystick.h"
#include "engine/World.h"

using namespace eng;

namespace {
// Drives a Joystick through simulated pointer input and reads its axes. Press, Move and Lift each
// replace world.onInput with one step of input and run exactly one frame, so the stick has reacted
// by the time they return. The button state lives in the static Input and lasts between steps,
// which is why Move can leave it alone and still act as a drag. SetUp resets that shared state and
// runs one idle frame before the test begins.
struct JoystickTest : ::testing::Test {
    World world;
    Joystick* stick = nullptr;
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize({540, 960});
        stick = world.CreateGameObject("stick")->AddComponent<Joystick>();
        world.onInput = [] {};
        world.Frame(1 / 60.f);
    }
    void Press(Vec2 p) {
        // Captured by value, since the handler stays installed in the world after this function
        // returns.
        world.onInput = [p] {
            Input::BeginFrame();
            Input::SetMousePosition(p);
            Input::SetMouseButton(0, true);
        };
        world.Frame(1 / 60.f);
    }
    void Move(Vec2 p) {
        world.onInput = [p] {
            Input::BeginFrame();
            Input::SetMousePosition(p);
        };
        world.Frame(1 / 60.f);
    }
    void Lift() {
        world.onInput = [] {
            Input::BeginFrame();
            Input::SetMouseButton(0, false);
        };
        world.Frame(1 / 60.f);
    }
};
}  // namespace

TEST_F(JoystickTest, AppearsUnderThePointerAndReportsClampedAxes) {
    Press({100, 100});
    EXPECT_TRUE(stick->visible());
    EXPECT_EQ(stick->center(), Vec2(100, 100));
    struct Case {
        Vec2 at;
        float h, v;
    };
    // 40 px from the centre gives 0.5, so 80 px is full deflection. At 300 px the value is clamped
    // to 1, and 2 px falls in the dead zone and gives 0.
    for (Case c : {Case{{140, 100}, 0.5f, 0}, Case{{100, 20}, 0, -1}, Case{{400, 100}, 1, 0}, Case{{102, 100}, 0, 0}}) {
        Move(c.at);
        EXPECT_NEAR(stick->Horizontal(), c.h, 1e-5) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(stick->Vertical(), c.v, 1e-5) << c.at.x << "," << c.at.y;
    }
    Lift();
    EXPECT_FALSE(stick->visible());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

TEST_F(JoystickTest, ReleaseFromCodeHoldsZeroUntilTheFingerLifts) {
    Press({100, 100});
    Move({160, 100});
    stick->Release();
    EXPECT_EQ(stick->Horizontal(), 0);
    Move({180, 100});
    EXPECT_EQ(stick->Horizontal(), 0) << "the same finger does not grab it again";
    Lift();
    // A new press after the lift takes a new centre, so 40 px from (300, 300) gives 0.5 again.
    Press({300, 300});
    Move({340, 300});
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5);
}

TEST_F(JoystickTest, APressTheUiTookNeverMovesThePlayer) {
    world.onInput = [] {
        Input::BeginFrame();
        Input::SetMousePosition({100, 100});
        Input::SetMouseButton(0, true);
        // Consumed in the same input step as the press, before the stick has seen it.
        Input::ConsumePointer();
    };
    world.Frame(1 / 60.f);
    // The button is still down here, so the claim has to last for the whole press and not just its
    // first frame.
    Move({160, 100});
    EXPECT_FALSE(stick->visible());
    EXPECT_EQ(stick->Horizontal(), 0);
}

TEST_F(JoystickTest, KeyboardAxesDriveItWhenNoPointerIsHeld) {
    Input::SetAxes({0, 1});
    // Read without running a frame, so the axes must be taken from Input at the time of the call.
    EXPECT_EQ(stick->Vertical(), 1);
    stick->axisOptions = AxisOptions::Horizontal;
    EXPECT_EQ(stick->Vertical(), 0);
    // The axes are static state outside this test's world, so they are put back to zero.
    Input::SetAxes({0, 0});
}
