// World boards yield to the screen's controls and to each other, and are never cut at the edge.
#include <gtest/gtest.h>

#include "engine/LabelLayout.h"

namespace {

using eng::Canvas;
using eng::Rect;
using eng::UIElement;
using eng::Vec2;

// Feeds hand-made UI elements to ArrangeWorldLabels and checks which boards stay, move or fade.
// Elements hold pointers to the canvases in Scene, and the fade level is kept on the canvas, so it
// lasts from one call to the next even when the element list is rebuilt. Since the call changes
// the elements in place, the tests that run several frames begin each one from an unchanged list.
// Coordinates are in pixels with y pointing up, on a 540 by 960 screen.
const Vec2 kScreen{540, 960};

// Owns the canvases and the graphic that the elements point to, so it must outlive them. The hud
// keeps the default render mode and plays the screen control.
struct Scene {
    Canvas hud, boardA, boardB;
    eng::Text graphic;
    Scene() {
        boardA.renderMode = boardB.renderMode = eng::RenderMode::WorldSpace;
    }
    static UIElement Element(Canvas& c, eng::Graphic& g, Rect r) {
        UIElement e;
        e.canvas = &c;
        e.graphic = &g;
        e.bounds = r;
        // Corners run bottom left, top left, top right, bottom right, so corner 1 minus corner 0
        // is the height of the left side.
        e.corners = {Vec2(r.x, r.y), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y + r.height), Vec2(r.x + r.width, r.y)};
        return e;
    }
};

// Strict comparisons mean that touching edges do not overlap: a board with its top at 752 + 120 =
// 872 is clear of a wallet that starts at 872.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(LabelLayout, BoardUnderAControlOrOverTheEdgeIsHiddenWholeAtOnce) {
    const Rect wallet{20, 872, 220, 64};
    struct Case {
        const char* what;
        Rect board;
        bool shown;
    } cases[] = {
        {"clear of everything", {200, 400, 120, 120}, true},
        {"on the wallet, with no room to move", {60, 850, 120, 100}, false},
        {"half off the left edge", {-40, 400, 120, 120}, false},
        {"below the bottom by more than a nudge", {200, -50, 120, 60}, false},
        {"just over the bottom: nudged up whole", {200, -1, 120, 60}, true},
        {"touching the wallet's edge only", {20, 752, 120, 120}, true},
    };
    // The board at y 850 would have to drop 78 px to clear the wallet at 872 and is hidden, while
    // the one at y -1 needs just 1 px and is moved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, because the fade level stays on the canvases.
        Scene s;
        std::vector<UIElement> els = {Scene::Element(s.boardA, s.graphic, c.board), Scene::Element(s.hud, s.graphic, wallet)};
        // No time passes in this call, so the alpha has to jump straight to 0 or 1 instead of
        // fading.
        eng::ArrangeWorldLabels(els, kScreen, 0);
        EXPECT_FLOAT_EQ(els[0].alpha, c.shown ? 1.0f : 0.0f);
        // A hidden board may go on overlapping the control, so its position is checked only when
        // it is shown.
        if (c.shown) {
            EXPECT_FALSE(Overlap(els[0].bounds, wallet));
        }
        EXPECT_FLOAT_EQ(els[1].alpha, 1.0f) << "the control itself is never touched";
    }
}

TEST(LabelLayout, BoardNudgedClearOfAControlKeepsItsWholeRect) {
    Scene s;
    const Rect wallet{20, 872, 220, 64};
    // Its top 20 px under the wallet: a nudge down clears it.
    std::vector<UIElement> els = {Scene::Element(s.boardA, s.graphic, {60, 772, 100, 120}),
                                  Scene::Element(s.hud, s.graphic, wallet)};
    eng::ArrangeWorldLabels(els, kScreen, 0);
    EXPECT_FLOAT_EQ(els[0].alpha, 1.0f);
    EXPECT_FALSE(Overlap(els[0].bounds, wallet));
    EXPECT_FLOAT_EQ(els[0].bounds.height, 120);
    // Corners are stored apart from the bounds, so they are checked separately for the full
    // height.
    EXPECT_FLOAT_EQ(els[0].corners[1].y - els[0].corners[0].y, 120) << "corners move with the bounds";
}

TEST(LabelLayout, OverlappingBoardsYieldByPriority) {
    struct Case {
        const char* what;
        int priorityA, priorityB;
        Rect a, b;
        bool bMoves;  // else b fades
    } cases[] = {
        {"same place, no room to move: b fades", 5, 0, {200, 400, 120, 120}, {200, 400, 120, 120}, false},
        {"half over: b moves up", 5, 0, {200, 400, 120, 120}, {220, 460, 120, 120}, true},
        {"priority decides, not order", 0, 5, {200, 400, 120, 120}, {200, 400, 120, 120}, false},
    };
    // In the moving case b starts at 460 and a ends at 520, so 60 px upward is enough. Two boards
    // in the same place would need 120 px, and there the loser fades.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.boardA.labelPriority = c.priorityA;
        s.boardB.labelPriority = c.priorityB;
        std::vector<UIElement> els = {Scene::Element(s.boardA, s.graphic, c.a), Scene::Element(s.boardB, s.graphic, c.b)};
        // Taken from the priorities, so in the third case the second board wins and the first one
        // fades.
        const size_t winner = c.priorityA > c.priorityB ? 0 : 1, loser = 1 - winner;
        const Rect winnerAt = els[winner].bounds;
        for (int frame = 0; frame < 30; frame++) {
            // Starts again from the original rectangles, as nudges would otherwise add up from
            // frame to frame. The fade still progresses because its level is on the canvas.
            std::vector<UIElement> now = els;
            eng::ArrangeWorldLabels(now, kScreen, 1.0f / 60);
            EXPECT_FLOAT_EQ(now[winner].alpha, 1.0f);
            EXPECT_EQ(now[winner].bounds, winnerAt);
            // Frame 29 completes half a second, so the result must have settled by now.
            if (frame == 29) {
                if (c.bMoves) {
                    EXPECT_FLOAT_EQ(now[loser].alpha, 1.0f);
                    EXPECT_FALSE(Overlap(now[loser].bounds, now[winner].bounds));
                } else {
                    EXPECT_FLOAT_EQ(now[loser].alpha, 0.0f) << "faded out over half a second";
                }
            } else if (frame == 0 && !c.bMoves) {
                // One frame is a thirtieth of the half-second fade, so the alpha should still be
                // close to 1.
                EXPECT_GT(now[loser].alpha, 0.5f) << "a board behind a board fades rather than blinks";
            }
        }
    }
}

TEST(LabelLayout, ABoardThatWasHiddenFadesBackWhenClear) {
    Scene s;
    std::vector<UIElement> crowded = {Scene::Element(s.boardA, s.graphic, {200, 400, 120, 120}),
                                      Scene::Element(s.boardB, s.graphic, {200, 400, 120, 120})};
    // Works after the elements were made, because they point at the canvas and do not hold its
    // priority.
    s.boardA.labelPriority = 1;
    // A full second, twice the fade time, so boardB is certain to have reached 0.
    for (int i = 0; i < 60; i++) {
        auto now = crowded;
        eng::ArrangeWorldLabels(now, kScreen, 1.0f / 60);
    }
    ASSERT_FLOAT_EQ(s.boardB.layoutAlpha, 0);
    // Uses the same canvas as before, so the fade back begins from the stored 0.
    std::vector<UIElement> alone = {Scene::Element(s.boardB, s.graphic, {200, 400, 120, 120})};
    float last = 0;
    // 20 frames are a third of a second, which must be enough to return to full alpha without ever
    // dipping.
    for (int i = 0; i < 20; i++) {
        auto now = alone;
        eng::ArrangeWorldLabels(now, kScreen, 1.0f / 60);
        EXPECT_GE(now[0].alpha, last);
        last = now[0].alpha;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
}

}  // namespace
