// Keeps world-space labels readable: a board projected from the world never draws under the
// screen's own controls or under another board. Boards are placed by priority (a canvas's
// `labelPriority`, then its sorting order, then the one nearer the bottom of the screen, which in a
// top-down view is nearer the camera); one that would overlap something already placed is nudged up
// or down by less than its own height, and hidden when that does not clear it. A board that does not
// fit whole on the screen is hidden whole, never cut.
//
// Hiding under a control is immediate (it must never show through); hiding behind another board and
// showing again fade, so two boards crossing do not flicker.
#pragma once
#include <vector>

#include "engine/UI.h"

namespace eng {

struct LabelLayoutRules {
    float fadePerSecond = 6;       // alpha change per second for boards that yield to boards
    float maxShiftShare = 0.6f;    // the largest nudge, as a share of the board's height
    float largestBlocker = 0.35f;  // screen elements covering more of the screen than this share are backdrops, not controls
};

// The screen rects of what world boards yield to: drawn screen-space elements that are not backdrops.
std::vector<Rect> ScreenControls(const std::vector<UIElement>& elements, Vec2 screen, const LabelLayoutRules& rules = {});

// Places and fades the world-space boards among `elements` (moved and faded in place). `dt` eases the
// fades; pass 0 to read the layout again within a frame.
void ArrangeWorldLabels(std::vector<UIElement>& elements, Vec2 screen, float dt, const LabelLayoutRules& rules = {});

}  // namespace eng
