// Window events to eng::Input: the pointer the joystick and the UI read, taps shorter than a
// frame, the keyboard and stick axes, and letting go on focus loss.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "platform/InputRouter.h"

using namespace plat;
using eng::Input;
using eng::TouchPhase;
using eng::Vec2;
using Kind = InputEvent::Kind;

namespace {

struct InputRouterTest : ::testing::Test {
    InputRouter router;
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    void Frame() {
        Input::BeginFrame();
        router.ApplyFrame();
    }
    void Key(const char* name, bool down) { router.Push({Kind::Key, name, down, 0, 0, {}}); }
    void Mouse(bool down, Vec2 p) { router.Push({Kind::MouseButton, {}, down, 0, 0, p}); }
    void MouseMove(Vec2 p) { router.Push({Kind::MouseMove, {}, false, 0, 0, p}); }
    void Finger(Kind k, int64_t id, Vec2 p) { router.Push({k, {}, false, 0, id, p}); }
};

}  // namespace

TEST_F(InputRouterTest, ATapShorterThanAFrameIsSeenDownThenUp) {
    Mouse(true, {100, 200});
    Mouse(false, {100, 200});
    Key("Space", true);  // queued after the tap: waits with it
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetKey("Space")) << "later events keep their order behind the release";
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(router.pending(), 0u);
}

TEST_F(InputRouterTest, MouseIsOneTouchAndMovesFollow) {
    Mouse(true, {10, 20});
    Frame();
    MouseMove({30, 40});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(30, 40));
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Hovering without a button moves the mouse but makes no touch.
    Mouse(false, {30, 40});
    Frame();
    MouseMove({70, 80});
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vec2(70, 80));
}

TEST_F(InputRouterTest, TheFirstFingerDrivesThePointerOthersAreTouchesOnly) {
    Finger(Kind::FingerDown, 77, {100, 100});
    Finger(Kind::FingerDown, 91, {400, 100});
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 100));

    Finger(Kind::FingerMove, 91, {420, 120});
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 100)) << "a second finger never drags the joystick";

    Finger(Kind::FingerUp, 77, {100, 100});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Finger(Kind::FingerMove, 91, {430, 130});
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the pointer does not jump to the finger left behind";
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    // A new finger takes the lowest free id and becomes the pointer.
    Finger(Kind::FingerDown, 5, {50, 60});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(50, 60));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
}

TEST_F(InputRouterTest, KeysAndStickMakeTheAxes) {
    struct Case {
        std::vector<const char*> keys;
        Vec2 stick;
        Vec2 want;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{"Up"}, {0, 0}, {0, 1}},
        {{"Left"}, {0, 0}, {-1, 0}},
        {{"Up", "Right"}, {0, 0}, {d, d}},     // diagonals no faster
        {{"Left", "Right"}, {0, 0}, {0, 0}},   // opposite keys cancel
        {{"Up", "Down", "Right"}, {0, 0}, {1, 0}},
        {{}, {0, 0.1f}, {0, 0}},               // inside the dead zone
        {{}, {1, 0}, {1, 0}},                  // the rim still reaches 1
        {{"Down"}, {1, 0}, {0, -1}},           // keys win over the stick
        // Letters walked too, and A is also +10000 money, D a save, S the sample's count: walking
        // left gave money every step. No letter walks now; the stick goes on under them.
        {{"A"}, {0, 0}, {0, 0}},
        {{"W", "D"}, {0, 0}, {0, 0}},
        {{"S"}, {1, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        Input::Reset();
        InputRouter r;
        for (const char* k : c.keys) r.Push({Kind::Key, k, true, 0, 0, {}});
        r.SetStick(c.stick);
        Input::BeginFrame();
        r.ApplyFrame();
        EXPECT_NEAR(Input::keyboardAxes().x, c.want.x, 1e-5f) << c.keys.size() << " keys, stick " << c.stick.x;
        EXPECT_NEAR(Input::keyboardAxes().y, c.want.y, 1e-5f) << c.keys.size() << " keys, stick " << c.stick.y;
    }
    // Half way between dead zone and rim reads half.
    router.SetStick({0, (1 + InputRouter::kStickDeadZone) / 2});
    Frame();
    EXPECT_NEAR(Input::keyboardAxes().y, 0.5f, 1e-5f);
}

TEST_F(InputRouterTest, AKeyPressedAndReleasedWithinAFrameShowsBoth) {
    Key("M", true);
    Key("M", false);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("M"));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("M"));
    EXPECT_FALSE(Input::GetKey("M"));
}

TEST_F(InputRouterTest, LosingFocusLetsGoOfEverything) {
    Key("W", true);
    Finger(Kind::FingerDown, 3, {10, 10});
    Frame();
    ASSERT_TRUE(Input::GetKey("W"));
    ASSERT_TRUE(Input::GetMouseButton(0));
    Key("D", true);  // arrived before the focus went: dropped with it
    router.ReleaseAll();
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("W"));
    EXPECT_FALSE(Input::GetKey("D"));
    EXPECT_EQ(Input::keyboardAxes(), Vec2(0, 0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // The finger's late lift after coming back changes nothing.
    Finger(Kind::FingerUp, 3, {10, 10});
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}
