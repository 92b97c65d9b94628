// The frame's UI layout keeps the last placement while nothing it reads has changed. Each edit
// below changes one of its inputs after the layout settled; the next frame must then place
// every rect exactly where placing it from scratch would.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/World.h"

using namespace eng;

namespace {

constexpr Vec2 kPortrait{540, 960};
constexpr float kDt = 1 / 60.0f;

// A HUD: a stretched panel with a row, a badge on the row, a hidden tip, a plain holder with a
// chip inside, and a spare slot; a second canvas under a plain group; a world-space board.
struct Hud {
    World world;
    GameObject* canvas = nullptr;
    GameObject* inner = nullptr;  // the second canvas
    GameObject* group = nullptr;  // its plain parent
    RectTransform *panel = nullptr, *row = nullptr, *badge = nullptr, *tip = nullptr, *chip = nullptr;
    RectTransform *slot = nullptr, *corner = nullptr, *boardRect = nullptr, *boardLabel = nullptr;
    std::vector<RectTransform*> rects;

    RectTransform* Box(Transform* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
        GameObject* go = world.CreateGameObject(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin(aMin);
        rt->SetAnchorMax(aMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        rects.push_back(rt);
        return rt;
    }

    explicit Hud(Vec2 panelSize = {-40, -100}) {
        canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        Transform* c = canvas->transform();
        panel = Box(c, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 10}, panelSize);
        row = Box(panel->transform(), "Row", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-20, 80});
        badge = Box(row->transform(), "Badge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-5, 0}, {40, 40});
        tip = Box(panel->transform(), "Tip", {0, 0}, {0, 0}, {0, 0}, {15, 15}, {120, 30});
        GameObject* holder = world.CreateGameObject("Holder", panel->transform());
        holder->transform()->localPosition = Vec3(30, -40, 0);
        chip = Box(holder->transform(), "Chip", {1, 1}, {1, 1}, {0.5f, 0.5f}, {3, 4}, {20, 20});
        slot = Box(c, "Slot", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {200, 100});

        group = world.CreateGameObject("Group");
        inner = world.CreateGameObject("Inner", group->transform());
        inner->AddComponent<Canvas>();
        corner = Box(inner->transform(), "Corner", {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {60, 60});

        GameObject* board = world.CreateGameObject("Board");
        board->transform()->localPosition = Vec3(0, 0, 10);
        board->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
        boardRect = board->AddComponent<RectTransform>();
        boardRect->SetSizeDelta({300, 120});
        boardLabel = Box(board->transform(), "Label", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 40});
        Settle();
    }

    void Settle() {
        for (int i = 0; i < 3; i++) world.Frame(kDt);
    }

    std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (const RectTransform* rt : rects) out.push_back(rt->transform()->localPosition);
        return out;
    }
};

bool SameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

// Every rect read afresh (each reader places its rect against its parent first): after the
// frame's layout none of them may move any more.
void ExpectLaidOut(Hud& h, const char* what) {
    const std::vector<Vec3> before = h.Positions();
    for (RectTransform* rt : h.rects) rt->Sync();
    const std::vector<Vec3> after = h.Positions();
    for (size_t i = 0; i < before.size(); i++)
        EXPECT_EQ(before[i], after[i]) << what << ": " << h.rects[i]->gameObject()->name << " was not placed";
}

struct Screen {
    explicit Screen(Vec2 s) { Input::SetScreenSize(s); }
    ~Screen() { Input::Reset(); }
};

}  // namespace

TEST(UILayoutCacheTest, EveryInputChangeIsPlacedLikeAFreshLayout) {
    struct Case {
        const char* what;
        std::function<void(Hud&)> edit;
        // Builds the edited HUD from scratch, where the edit is an input a scene can start with.
        std::function<void(Hud&)> fresh;
        Vec2 screen = kPortrait;
    };
    const Case cases[] = {
        {"the panel's size", [](Hud& h) { h.panel->SetSizeDelta({-100, -300}); },
         [](Hud& h) { h.panel->SetSizeDelta({-100, -300}); }},
        {"the row's anchors", [](Hud& h) { h.row->SetAnchorMin({0.25f, 0.5f}); h.row->SetAnchorMax({0.75f, 1}); },
         [](Hud& h) { h.row->SetAnchorMin({0.25f, 0.5f}); h.row->SetAnchorMax({0.75f, 1}); }},
        {"the panel's pivot", [](Hud& h) { h.panel->SetPivot({0, 1}); }, [](Hud& h) { h.panel->SetPivot({0, 1}); }},
        {"the board's size", [](Hud& h) { h.boardRect->SetSizeDelta({500, 50}); },
         [](Hud& h) { h.boardRect->SetSizeDelta({500, 50}); }},
        {"the screen", [](Hud&) { Input::SetScreenSize({1080, 1080}); }, nullptr, {1080, 1080}},
        {"the canvas's reference resolution",
         [](Hud& h) { h.canvas->GetComponent<Canvas>()->referenceResolution = {1080, 1920}; },
         [](Hud& h) { h.canvas->GetComponent<Canvas>()->referenceResolution = {1080, 1920}; }},
    };
    for (const Case& c : cases) {
        Screen screen(kPortrait);
        Hud live;
        c.edit(live);
        live.world.Frame(kDt);
        ExpectLaidOut(live, c.what);

        // The same HUD made with the edited input from the start (it takes the screen first).
        Input::SetScreenSize(c.screen);
        Hud fresh;
        if (c.fresh) {
            c.fresh(fresh);
            fresh.Settle();
        }
        ASSERT_EQ(live.rects.size(), fresh.rects.size());
        for (size_t i = 0; i < live.rects.size(); i++) {
            const Vec3 a = live.rects[i]->transform()->position(), b = fresh.rects[i]->transform()->position();
            EXPECT_NEAR(a.x, b.x, 1e-3) << c.what << ": " << live.rects[i]->gameObject()->name;
            EXPECT_NEAR(a.y, b.y, 1e-3) << c.what << ": " << live.rects[i]->gameObject()->name;
        }
    }
}

TEST(UILayoutCacheTest, HierarchyChangesArePlacedInTheFrameTheyHappen) {
    struct Case {
        const char* what;
        std::function<void(Hud&)> before;  // its own frame first
        std::function<void(Hud&)> edit;
    };
    const Case cases[] = {
        {"a hidden rect shown after its parent resized",
         [](Hud& h) {
             h.tip->gameObject()->SetActive(false);
             h.world.Frame(kDt);
             h.panel->SetSizeDelta({-200, -200});
         },
         [](Hud& h) { h.tip->gameObject()->SetActive(true); }},
        {"a hidden plain holder shown after its parent's parent resized",
         [](Hud& h) {
             h.chip->transform()->parent()->gameObject()->SetActive(false);
             h.world.Frame(kDt);
             h.chip->SetSizeDelta({50, 50});
             h.world.Frame(kDt);
         },
         [](Hud& h) { h.chip->transform()->parent()->gameObject()->SetActive(true); }},
        {"a rect switched off, hidden, resized under and shown again",
         [](Hud& h) {
             h.tip->SetEnabled(false);
             h.tip->gameObject()->SetActive(false);
             h.world.Frame(kDt);
             h.panel->SetSizeDelta({-10, -10});
             h.world.Frame(kDt);
         },
         [](Hud& h) { h.tip->gameObject()->SetActive(true); }},
        {"a rect moved under another parent", nullptr,
         [](Hud& h) { h.badge->transform()->SetParent(h.slot->transform(), false); }},
        {"a canvas's plain parent moved into another canvas", nullptr,
         [](Hud& h) { h.group->transform()->SetParent(h.panel->transform(), false); }},
        {"a canvas moved out of another one", [](Hud& h) { h.inner->transform()->SetParent(h.row->transform(), false); },
         [](Hud& h) { h.inner->transform()->SetParent(nullptr, false); }},
        {"a rect added", nullptr,
         [](Hud& h) { h.Box(h.row->transform(), "New", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {-10, 20}); }},
    };
    for (const Case& c : cases) {
        Screen screen(kPortrait);
        Hud h;
        if (c.before) {
            c.before(h);
            h.world.Frame(kDt);
        }
        c.edit(h);
        h.world.Frame(kDt);
        ExpectLaidOut(h, c.what);
    }
}

TEST(UILayoutCacheTest, AMovedRectKeepsItsAnchoredPlaceWhenItsNewParentResizes) {
    Screen screen(kPortrait);
    Hud h;
    h.badge->SetAnchorMin({0, 0});
    h.badge->SetAnchorMax({0, 0});
    h.world.Frame(kDt);
    // Anchored at the bottom-left corner of the slot, whose pivot is its right edge: the corner
    // sits a whole width left of it.
    h.badge->transform()->SetParent(h.slot->transform(), false);
    h.world.Frame(kDt);
    h.world.Frame(kDt);
    const Vec3 before = h.badge->transform()->localPosition;
    h.slot->SetSizeDelta({300, 100});
    h.world.Frame(kDt);
    // Read the field, not anchoredPosition(): a reader would place the rect itself.
    EXPECT_FLOAT_EQ(h.badge->transform()->localPosition.x, before.x - 100) << "follows the corner 100 further left";
    EXPECT_FLOAT_EQ(h.badge->transform()->localPosition.y, before.y);
}

TEST(UILayoutCacheTest, QuietFramesKeepThePlacementAndEditsPlaceAgain) {
    Screen screen(kPortrait);
    Hud h;
    UISystem& ui = h.world.GetSystem<UISystem>();
    const int64_t settled = ui.fullLayouts();
    const std::vector<Vec3> placed = h.Positions();
    // A tween or flight moves transforms, not layout inputs; writing the same size changes nothing.
    h.row->transform()->localPosition.x += 7;
    h.panel->SetSizeDelta(h.panel->sizeDelta());
    for (int i = 0; i < 5; i++) h.world.Frame(kDt);
    EXPECT_EQ(ui.fullLayouts(), settled) << "nothing to place again";
    std::vector<Vec3> moved = placed;
    moved[1].x += 7;
    EXPECT_TRUE(SameBits(h.Positions(), moved));

    h.panel->SetSizeDelta({-60, -60});
    h.world.Frame(kDt);
    EXPECT_EQ(ui.fullLayouts(), settled + 1);
    ExpectLaidOut(h, "resized panel");
}

// The system's walk carries each parent's frame down instead of asking every rect for its own
// corners; both must give the same pixels, on the current screen and on another one, with the
// readers' syncing done either way.
TEST(UILayoutCacheTest, ElementsAreEachRectsOwnCorners) {
    Screen screen(kPortrait);
    Hud h;
    GameObject* camGo = h.world.CreateGameObject("Main Camera");
    camGo->AddComponent<Camera>()->fieldOfView = 70;
    camGo->transform()->localPosition = Vec3(1, 2, -3);
    for (RectTransform* rt : h.rects) rt->gameObject()->AddComponent<Image>();
    h.row->transform()->localScale = Vec3(1.5f, -0.75f, 1);
    h.row->transform()->localRotation = glm::angleAxis(0.3f, Vec3(0, 0, 1));
    h.group->transform()->SetParent(h.panel->transform(), false);  // a nested canvas
    h.world.Frame(kDt);
    // Resized after the frame's layout: the walk meets rects its readers have yet to sync.
    h.panel->SetSizeDelta({-77, -33});
    h.panel->transform()->localPosition.x += 3;
    for (Vec2 s : {kPortrait, Vec2(1280, 720)}) {
        const std::vector<UIElement> elements = h.world.GetSystem<UISystem>().Elements(s);
        ASSERT_EQ(elements.size(), h.rects.size()) << "every rect has an image";
        // Asking for another screen's pixels leaves every rect placed for the current one.
        ExpectLaidOut(h, "after the walk");
        for (const UIElement& e : elements) {
            std::array<Vec2, 4> corners;
            ASSERT_TRUE(e.rect->GetScreenCorners(s, corners));
            const std::string what = e.rect->gameObject()->name + " on " + std::to_string(s.x);
            EXPECT_EQ(std::memcmp(corners.data(), e.corners.data(), sizeof corners), 0) << what;
            EXPECT_EQ(e.scale, e.rect->GetScreenScale(s)) << what;
        }
    }
}
