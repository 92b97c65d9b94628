// The UI canvas model: anchored rects on different screens, placement from scene files, button
// hit-testing and pointer consumption, canvas groups, label runs and world-space labels.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Joystick.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Drives the canvas model through simulated frames and compares the results with pixel rects and
// click counts worked out by hand. The fixture owns a world with one screen-space canvas; Box and
// MakeButton hang elements on it, and Tap plays a press and a release through the world's input
// hook. Input is global state, so the screen size and pointer set by one test must be reset before
// the next. Expected rects have their origin at the bottom left, and a canvas unit is one pixel on
// the portrait screen, which places the canvas centre at (270, 480).
constexpr Vec2 kPortrait{540, 960};  // the reference screen: scale 1
constexpr Vec2 kSquare{1080, 1080};  // scale min(2, 1.125) = 1.125, canvas 960 x 960

struct UITest : ::testing::Test {
    World world;
    std::function<void()> pending;  // input applied in the next frame's input step
    GameObject* canvasGo = nullptr;

    // Runs before each test. The screen size has to follow Reset, and the input hook must be in
    // place before the first frame.
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(kPortrait);
        // Like the game session: fresh flags, then this frame's input.
        world.onInput = [this] {
            // Clears the previous frame's flags first; run after the pending input, it would wipe
            // the press that input has just made.
            Input::BeginFrame();
            // The exchange empties pending before the stored function runs, so an input step is
            // applied once and does not repeat in later frames.
            if (pending) std::exchange(pending, nullptr)();
        };
        canvasGo = world.CreateGameObject("Canvas");
        canvasGo->AddComponent<Canvas>();
    }
    void TearDown() override { Input::Reset(); }

    RectTransform* Box(Transform* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
        // A null parent means the fixture's own canvas.
        GameObject* go = world.CreateGameObject(name, parent ? parent : canvasGo->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin(aMin);
        rt->SetAnchorMax(aMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    Button* MakeButton(const char* name, Vec2 pos, Vec2 size, int* clicks, Transform* parent = nullptr) {
        // Anchors and pivot are all centred, so pos is the offset of the button's centre from its
        // parent's centre: {100, 0} directly on the portrait canvas is pixel (370, 480).
        RectTransform* rt = Box(parent, name, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), pos, size);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive later clicks on this button.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // A press and release at a screen point (pixels, origin bottom left), one frame each;
    // gives whether the UI took the pointer in the press frame.
    bool Tap(Vec2 down, std::optional<Vec2> up = std::nullopt) {
        world.Frame(1 / 60.0f);  // the UI system gets behind the input step
        pending = [down] {
            Input::SetMousePosition(down);
            Input::SetMouseButton(0, true);
        };
        world.Frame(1 / 60.0f);
        // Has to be read before the release frame, whose BeginFrame starts with fresh flags.
        const bool consumed = Input::pointerConsumed();
        pending = [up] {
            // Without a release point the pointer stays where it was pressed, which makes a plain
            // click.
            if (up) Input::SetMousePosition(*up);
            Input::SetMouseButton(0, false);
        };
        world.Frame(1 / 60.0f);
        return consumed;
    }
};

// Allows a thousandth of a pixel for float rounding in the scale. The text in what tells table
// cases apart when one fails.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

}  // namespace

TEST_F(UITest, RectsForAnchorsOnTwoScreens) {
    struct Case {
        const char* what;
        Vec2 aMin, aMax, pivot, pos, size;
        Rect portrait, square;
    };
    // The centred case on portrait: the pivot is at (270 + 10, 480 + 20) = (280, 500), and half
    // the size off gives (230, 475). On the square screen the canvas is 960 x 960, so the corner
    // is (440, 475) in canvas units, times 1.125 gives (495, 534.375). Where anchors are apart,
    // size is added to the span between them: the bottom bar is 540 - 40 = 500 wide on portrait,
    // and (960 - 40) * 1.125 = 1035 on the square.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
         {230, 475, 100, 50}, {495, 534.375f, 112.5f, 56.25f}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 60},
         {20, 880, 200, 60}, {22.5f, 990, 225, 67.5f}},
        {"bottom bar, stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 100},
         {20, 30, 500, 100}, {22.5f, 33.75f, 1035, 112.5f}},
        {"right middle", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-5, 0}, {50, 50},
         {485, 455, 50, 50}, {1018.125f, 511.875f, 56.25f, 56.25f}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20},
         {10, 10, 520, 940}, {11.25f, 11.25f, 1057.5f, 1057.5f}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Box(nullptr, c.what, c.aMin, c.aMax, c.pivot, c.pos, c.size);
        ExpectRect(rt->GetScreenRect(kPortrait), c.portrait, c.what);
        ExpectRect(rt->GetScreenRect(kSquare), c.square, std::string(c.what) + " on the square screen");
        // Asking for another screen's rect must leave the stored position alone.
        EXPECT_EQ(rt->anchoredPosition(), c.pos) << c.what;
    }
}

TEST(CanvasScaleTest, LandscapeScreensKeepTheControlsSize) {
    struct Case {
        const char* what;
        Vec2 screen;
        float scale;
    };
    // On a landscape screen a portrait reference is turned as well. For 1688 x 780 the scale is
    // min(1688 / 960, 780 / 540) = 1.444, the same as upright; unturned it would be 780 / 960 =
    // 0.8125 and the controls would shrink. The turned tablet is limited by its width instead:
    // 1024 / 960 is less than 768 / 540.
    const Case cases[] = {
        {"the reference", {540, 960}, 1},
        {"a 390x844 phone at 2x", {780, 1688}, 780.0f / 540},
        {"the same phone turned", {1688, 780}, 780.0f / 540},
        {"a 4:3 tablet turned", {1024, 768}, 1024.0f / 960},
        {"square: as portrait", {1080, 1080}, 1080.0f / 960},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Canvas::ScaleFactor(c.screen, kPortrait), c.scale) << c.what;
    // A 64-unit button on that phone turned, drawn at 2 pixels a CSS pixel: a finger's 44 or more.
    EXPECT_GE(64 * Canvas::ScaleFactor({1688, 780}, kPortrait) / 2, 44) << "a control in landscape";
    // Turning this reference too would give 1080 / 1920 = 0.5625 instead of 1.
    EXPECT_FLOAT_EQ(Canvas::ScaleFactor({1920, 1080}, {1920, 1080}), 1) << "a landscape reference stays as it is";
}

TEST_F(UITest, OffsetsMoveTheCornersFromTheAnchors) {
    RectTransform* panel = Box(nullptr, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->SetOffsetMin({10, 20});
    panel->SetOffsetMax({-30, -40});
    // The size is offsetMax - offsetMin: (-30 - 10, -40 - 20). The position is where the pivot
    // lands: offsetMin plus half that size, (10 - 20, 20 - 30).
    EXPECT_EQ(panel->sizeDelta(), Vec2(-40, -60));
    EXPECT_EQ(panel->anchoredPosition(), Vec2(-10, -10));
    EXPECT_EQ(panel->offsetMin(), Vec2(10, 20));
    EXPECT_EQ(panel->offsetMax(), Vec2(-30, -40));
    ExpectRect(panel->GetScreenRect(kPortrait), {10, 20, 500, 900}, "panel");
    // A child pinned to the panel's top-right corner.
    RectTransform* badge = Box(panel->transform(), "Badge", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 40});
    // The panel's top-right corner is (510, 920). The badge's pivot sits 5 in from it on both
    // axes, and its 40 units extend left and down from there.
    ExpectRect(badge->GetScreenRect(kPortrait), {510 - 45, 920 - 45, 40, 40}, "badge");
    // rect() is relative to the element's own pivot, here its top-right corner, so both minimums
    // are negative.
    EXPECT_EQ(badge->rect(), (Rect{-40, -40, 40, 40}));
}

TEST_F(UITest, TransformPositionsAreScreenPixelsAndFollowANewScreen) {
    RectTransform* label = Box(nullptr, "Money", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 60});
    world.Frame(1 / 60.0f);  // the canvas takes its screen place when it starts
    // The top-left anchor is (0, 960) on this screen, and the offset (20, -20) is added to it.
    EXPECT_EQ(Vec2(label->transform()->position()), Vec2(20, 940)) << "the pivot, in screen pixels";

    Input::SetScreenSize(kSquare);
    // Transforms hold pixels of the current screen, so they are only right for the new size after
    // this layout has run.
    world.Frame(1 / 60.0f);  // the UI system lays out for the new screen
    EXPECT_EQ(label->anchoredPosition(), Vec2(20, -20)) << "the element keeps its anchored position";
    const Vec3 p = label->transform()->position();
    EXPECT_NEAR(p.x, 22.5f, 1e-3);
    EXPECT_NEAR(p.y, 1080 - 22.5f, 1e-3);

    // Moving the transform (a tween, a flight) moves the element.
    label->transform()->SetPosition(Vec3(300, 400, 0));
    // The pivot is the top-left corner, so the rect hangs below y 400 by its scaled height, 60 *
    // 1.125 = 67.5.
    ExpectRect(label->GetScreenRect(kSquare), {300, 400 - 67.5f, 225, 67.5f}, "moved");
    Input::SetScreenSize(kPortrait);
}

TEST_F(UITest, ScenePlacesRectsOnceItsParentsExist) {
    auto roots = SceneLoader::LoadText(world, R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}],
      "children": [{"name": "Panel",
        "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                        "offsetMin": [10, 20], "offsetMax": [-30, -40]}],
        "children": [{"name": "Badge",
          "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                          "anchoredPosition": [-5, -5], "sizeDelta": [40, 40]},
                         {"type": "Image", "color": "#FF0000", "fillMethod": "radial360", "fillAmount": 0.25}]}]}]}]})",
                                       "hud.json");
    Transform* badge = roots.at(0)->transform()->Find("Panel/Badge");
    ASSERT_NE(badge, nullptr);
    auto* rt = badge->gameObject()->GetComponent<RectTransform>();
    // The same panel and badge as in the offsets test, now from JSON. The numbers only come out if
    // the badge is placed against a panel that already has its own size.
    ExpectRect(rt->GetScreenRect(kPortrait), {465, 875, 40, 40}, "badge");
    auto* img = badge->gameObject()->GetComponent<Image>();
    EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
    EXPECT_EQ(img->VisibleFill(), 0.25f);

    // Copies take their place from the template's transform, wherever that is.
    GameObject* copy = world.Instantiate(*badge->gameObject(), badge->parent());
    ExpectRect(copy->GetComponent<RectTransform>()->GetScreenRect(kPortrait), {465, 875, 40, 40}, "copy");
}

TEST_F(UITest, TapsGoToTheTopMostButtonAndAreConsumed) {
    int a = 0, b = 0;
    MakeButton("A", {0, 0}, {200, 200}, &a);
    // A covers x 170 to 370 and B covers 270 to 470, so 320 hits both, 190 only A, and (20, 20)
    // neither.
    MakeButton("B", {100, 0}, {200, 200}, &b);  // a later sibling draws over A
    EXPECT_TRUE(Tap({320, 480})) << "over both";
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(Tap({190, 480})) << "A only";
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(Tap({20, 20})) << "no button: the joystick may have the pointer";
    EXPECT_EQ(a + b, 2);
}

TEST_F(UITest, WhatBlocksAndWhatLetsTapsThrough) {
    int a = 0, b = 0;
    MakeButton("A", {0, 0}, {200, 200}, &a);
    Button* btn = MakeButton("B", {100, 0}, {200, 200}, &b);
    // Covers x 370 to 470, the part of B that lies beyond A. Taps at 420 therefore test the cover
    // over B, while those at 320 miss it.
    RectTransform* cover = Box(nullptr, "Cover", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {100, 100});
    auto* coverImage = cover->gameObject()->AddComponent<Image>();

    // Blocking and consuming are separate: the image keeps the tap from B, but pointerConsumed
    // stays false because no button took it.
    EXPECT_FALSE(Tap({420, 480})) << "an image over the button takes the tap and does nothing with it";
    EXPECT_EQ(b, 0);
    coverImage->raycastTarget = false;
    Tap({420, 480});
    EXPECT_EQ(b, 1) << "an image that is no raycast target lets the tap through";
    // Switched back on so that the group alone is what lets the next tap through.
    coverImage->raycastTarget = true;
    cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({420, 480});
    EXPECT_EQ(b, 2) << "nor does one under a group that does not block raycasts";

    btn->interactable = false;
    EXPECT_TRUE(Tap({320, 480})) << "a disabled button still takes the pointer";
    EXPECT_EQ(a + b, 2) << "but runs nothing, and the button below gets nothing";
    btn->interactable = true;
    auto* group = btn->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({320, 480});
    EXPECT_EQ(b, 2) << "a group that is not interactable disables the buttons under it";
    // Restored so that the next step tests hiding alone.
    group->interactable = true;

    btn->gameObject()->SetActive(false);
    Tap({320, 480});
    EXPECT_EQ(a, 1) << "a hidden button is not there; the one below gets the tap";
    btn->gameObject()->SetActive(true);

    // The pointer is consumed in the press frame, before it is known where the release will be.
    EXPECT_TRUE(Tap({320, 480}, Vec2(20, 20))) << "released off the button";
    EXPECT_EQ(b, 2) << "a press that leaves the button is no click";
}

TEST_F(UITest, LaterCanvasOrderDrawsAndTakesTapsOnTop) {
    int low = 0, high = 0;
    GameObject* top = world.CreateGameObject("Popup");
    top->AddComponent<Canvas>()->sortingOrder = 5;
    MakeButton("High", {0, 0}, {100, 100}, &high, top->transform());
    // Both buttons sit on the screen's centre, so only the canvas order can decide between them.
    MakeButton("Low", {0, 0}, {100, 100}, &low);  // created later, but on the lower canvas
    Tap({270, 480});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(UITest, ButtonTapDoesNotMoveTheJoystick) {
    int clicks = 0;
    MakeButton("Vehicle", {0, 0}, {100, 100}, &clicks);
    GameObject* pad = world.CreateGameObject("Joystick");
    auto* stick = pad->AddComponent<Joystick>();
    // Lets the new joystick and the UI system come up before the first press.
    world.Frame(1 / 60.0f);
    pending = [] {
        Input::SetMousePosition({270, 480});
        Input::SetMouseButton(0, true);
    };
    world.Frame(1 / 60.0f);
    // A second frame with the button still held: the joystick must not pick up a press that the UI
    // took a frame earlier.
    world.Frame(1 / 60.0f);
    EXPECT_FALSE(stick->visible()) << "the UI took the press before the joystick's update";
    pending = [] { Input::SetMouseButton(0, false); };
    world.Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 1);
    // (30, 30) is well outside the button, which covers 220 to 320 by 430 to 530.
    pending = [] {
        Input::SetMousePosition({30, 30});
        Input::SetMouseButton(0, true);
    };
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(stick->visible()) << "a press beside the button is the joystick's";
}

TEST_F(UITest, TouchesTapButtonsToo) {
    int clicks = 0;
    MakeButton("Retry", {0, 0}, {100, 100}, &clicks);
    world.Frame(1 / 60.0f);
    pending = [] { Input::SetTouches({Touch{0, {270, 480}, TouchPhase::Began}}); };
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::pointerConsumed());
    // The same finger id ends the touch. It has drifted by a pixel or two but is still on the
    // button, so it counts as a click.
    pending = [] { Input::SetTouches({Touch{0, {272, 481}, TouchPhase::Ended}}); };
    world.Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, SceneBoundClickAndPressFromCode) {
    auto roots = SceneLoader::LoadText(world, R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}],
      "children": [{"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"},
                     {"type": "Button", "onClick": [{"target": "/UI/Panel", "method": "SetActive", "arg": false}]}]},
                   {"name": "Panel"}]}]})",
                                       "ui.json");
    GameObject* panel = world.Find("/UI/Panel");
    auto* button = world.Find("/UI/Next")->GetComponent<Button>();
    int extra = 0;
    button->onClick.AddListener([&] { extra++; });
    // Runs the scene's binding and the code listener without a pointer or a frame.
    button->Press();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(extra, 1);
    GameObject* copy = world.Instantiate(*button->gameObject(), roots[0]->transform());
    // The panel is hidden already, so extra is what shows which listeners the copy has.
    copy->GetComponent<Button>()->Press();
    EXPECT_EQ(extra, 1) << "code listeners stay with the original; scene bindings are copied";
}

TEST_F(UITest, CanvasGroupAlphaMultipliesDown) {
    RectTransform* panel = Box(nullptr, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* card = Box(panel->transform(), "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    card->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.4f;
    auto* off = card->gameObject()->AddComponent<CanvasGroup>();
    off->alpha = 0;
    off->SetEnabled(false);  // a switched-off group counts for nothing
    auto* img = card->gameObject()->AddComponent<Image>();
    img->color.a = 0.5f;
    // 0.5 from the panel times 0.4 from the card. The switched-off group on the card would make it
    // 0 if it counted; the image's own 0.5 then halves the result to 0.1.
    EXPECT_FLOAT_EQ(CanvasGroup::GetEffectiveAlpha(card->transform()), 0.2f);
    EXPECT_FLOAT_EQ(img->EffectiveAlpha(), 0.1f);
    auto elements = world.GetSystem<UISystem>().Elements(kPortrait);
    // Only the image is listed: a rect or group without a graphic gives no element.
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_FLOAT_EQ(elements[0].alpha, 0.1f);
}

TEST_F(UITest, FadeAndFillTweens) {
    RectTransform* bar = Box(nullptr, "Fill", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 30});
    auto* img = bar->gameObject()->AddComponent<Image>();
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0;
    auto* group = bar->gameObject()->AddComponent<CanvasGroup>();
    img->DoFillAmount(1, 0.3f).SetEase(Ease::Linear);
    group->DoFade(0, 0.15f).SetEase(Ease::Linear);
    // 9 frames are 0.15 s: half of the fill's 0.3 s, but the whole of the fade.
    world.RunFrames(9);
    EXPECT_NEAR(img->fillAmount, 0.5f, 1e-5);
    EXPECT_NEAR(group->alpha, 0, 1e-6);
    world.RunFrames(9);
    EXPECT_FLOAT_EQ(img->fillAmount, 1);
    // The field keeps what was written, even above 1; the limit is applied only when VisibleFill
    // is read.
    img->fillAmount = 1.4f;
    EXPECT_EQ(img->VisibleFill(), 1) << "drawn clamped";
}

TEST_F(UITest, LabelRunsSplitOutSpriteTags) {
    using K = TextRun::Kind;
    // Text runs carry index -1 and sprite runs an empty text, so comparing whole runs also checks
    // the field that a kind does not use.
    auto T = [](std::string s) { return TextRun{K::Text, std::move(s), -1}; };
    auto S = [](int i) { return TextRun{K::Sprite, {}, i}; };
    struct Case {
        std::string text;
        std::vector<TextRun> runs;
    };
    // A tag needs a number after the equals sign and a closing bracket. The word index may be left
    // out, quotes may be single or double but must be closed, and case and spaces around the
    // equals sign do not matter. Empty text gives no runs rather than one empty run.
    const Case cases[] = {
        {"140<sprite index=0>", {T("140"), S(0)}},
        {"<sprite=3>x", {S(3), T("x")}},
        {"a<sprite index=\"12\">b<SPRITE  Index = 2 >", {T("a"), S(12), T("b"), S(2)}},
        {"<<sprite='1'>>", {T("<"), S(1), T(">")}},
        {"line\n<sprite=0>", {T("line\n"), S(0)}},
        {"", {}},
        // Not sprite tags: shown as written.
        {"<sprite index=>", {T("<sprite index=>")}},
        {"<sprite index=x>", {T("<sprite index=x>")}},
        {"<spriteindex=1>", {T("<spriteindex=1>")}},
        {"<sprite index=\"1>", {T("<sprite index=\"1>")}},
        {"5<sprite index=0", {T("5<sprite index=0")}},
        {"<b>bold</b>", {T("<b>bold</b>")}},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::ParseRuns(c.text), c.runs) << c.text;

    GameObject* go = world.CreateGameObject("Label", canvasGo->transform());
    auto* label = go->AddComponent<Text>();
    label->text = "7<sprite index=0>";
    // Reading the runs here first matters: it gives the label a parsed result that SetText must
    // then replace.
    EXPECT_EQ(label->runs().size(), 2u);
    label->SetText("Full");
    ASSERT_EQ(label->runs().size(), 1u) << "parsed again after a change";
    EXPECT_EQ(label->runs()[0].text, "Full");
}

TEST_F(UITest, WorldSpaceLabelFollowsItsProjection) {
    GameObject* camGo = world.CreateGameObject("Main Camera");
    camGo->AddComponent<Camera>()->fieldOfView = 90;
    GameObject* board = world.CreateGameObject("Progress");
    board->transform()->localPosition = Vec3(0, 0, 10);
    board->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    RectTransform* text = Box(board->transform(), "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40});
    text->gameObject()->AddComponent<Text>()->text = "7/20";
    // The board is straight ahead, so its centre projects to (270, 480); half of 100 x 40 off
    // gives the corner.
    ExpectRect(text->GetScreenRect(kPortrait), {220, 460, 100, 40}, "in front");
    board->transform()->localPosition = Vec3(0, 10, 10);
    // With a 90 degree field of view, a point as high as it is deep lies on the top edge, y 960.
    // Half of the label's height below that is 940.
    ExpectRect(text->GetScreenRect(kPortrait), {220, 940, 100, 40}, "higher up: the top edge");
    EXPECT_FLOAT_EQ(text->GetScreenScale(kSquare), 1.125f) << "the same size as screen-space labels";

    // Drawn under the screen-space canvas's content.
    RectTransform* hud = Box(nullptr, "Hud", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    hud->gameObject()->AddComponent<Image>();
    auto elements = world.GetSystem<UISystem>().Elements(kPortrait);
    ASSERT_EQ(elements.size(), 2u);
    // Elements come in drawing order, so the first one lies underneath.
    EXPECT_EQ(elements[0].rect, text);
    EXPECT_EQ(elements[1].rect, hud);

    board->transform()->localPosition = Vec3(0, 0, -10);
    EXPECT_EQ(text->GetScreenRect(kPortrait), Rect{}) << "behind the camera: not drawn";
    // The label is left out of the list altogether, which leaves the HUD image.
    EXPECT_EQ(world.GetSystem<UISystem>().Elements(kPortrait).size(), 1u);
}

TEST_F(UITest, LayoutGroupsLineUpTheShownChildren) {
    RectTransform* panel = Box(nullptr, "Rows", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 400});
    auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = Vec4(5, 0, 20, 0);  // left, right, top, bottom
    group->spacing = 10;
    RectTransform* rows[4];
    // All four rows start at the panel's centre, so the places checked below come from the group
    // alone.
    for (int i = 0; i < 4; i++) rows[i] = Box(panel->transform(), "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    rows[2]->gameObject()->SetActive(false);
    group->Rebuild();
    // The panel spans x 120..420, y 280..680 on the reference screen.
    ExpectRect(rows[0]->GetScreenRect(kPortrait), {125, 610, 100, 50}, "first row, under the top padding");
    ExpectRect(rows[1]->GetScreenRect(kPortrait), {125, 550, 100, 50}, "second");
    ExpectRect(rows[3]->GetScreenRect(kPortrait), {125, 490, 100, 50}, "a hidden row takes no place");
    // Measured from the panel's centre: half its height, less the top padding, one row with its
    // spacing, and half a row down to the pivot, which is 95. The field is read directly, so
    // Rebuild must have written it.
    EXPECT_FLOAT_EQ(rows[1]->transform()->localPosition.y, 200 - 20 - 60 - 25) << "read straight after Rebuild";

    group->childControlWidth = true;
    group->Rebuild();
    // The panel's width of 300 less the left padding of 5; the row's own 100 is overridden.
    ExpectRect(rows[0]->GetScreenRect(kPortrait), {125, 610, 295, 50}, "stretched across");

    // A row added during play is placed by the frame's layout.
    RectTransform* late = Box(panel->transform(), "Late", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    world.Frame(1 / 60.0f);
    // One step of 50 + 10 below the third shown row: 490 - 60.
    EXPECT_NEAR(late->GetScreenRect(kPortrait).y, 430, 1e-3);
}

TEST_F(UITest, HorizontalGroupAlignsItsBlock) {
    RectTransform* bar = Box(nullptr, "Cards", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 400});
    auto* group = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->childAlignment = Alignment::MiddleCenter;
    std::vector<RectTransform*> cards;
    // These cards are anchored and pivoted at the top left, yet the group still has to centre
    // them.
    for (int i = 0; i < 3; i++) cards.push_back(Box(bar->transform(), "Card", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 30}));
    group->Rebuild();
    // The block is 3 * 50 + 2 * 10 = 170 wide, which leaves 65 on each side of 300, so it starts
    // at 120 + 65 = 185 and steps by 60. Vertically, 480 - 15 = 465.
    for (int i = 0; i < 3; i++)
        ExpectRect(cards[static_cast<size_t>(i)]->GetScreenRect(kPortrait), {185 + 60.0f * i, 465, 50, 30}, "card");
}

TEST_F(UITest, MaskClipsDrawingAndTaps) {
    RectTransform* view = Box(nullptr, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    view->gameObject()->AddComponent<RectMask2D>();
    int clicks = 0;
    // The row spans y 490 to 590 and the view ends at 530. A tap at 560 is on the row but outside
    // the view, and one at 520 is inside both.
    MakeButton("Row", {0, 60}, {200, 100}, &clicks, view->transform());  // half above the view
    auto elements = world.GetSystem<UISystem>().Elements(kPortrait);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_TRUE(elements[0].clipped);
    // The element carries the mask's whole rect, not its overlap with the row.
    ExpectRect(elements[0].clip, {170, 430, 200, 100}, "the view's rect");
    EXPECT_FALSE(Tap({270, 560})) << "the row's part outside the view takes no taps";
    EXPECT_EQ(clicks, 0);
    Tap({270, 520});
    EXPECT_EQ(clicks, 1);
}
