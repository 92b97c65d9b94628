/*
 * Gathers neighbouring elements of one world-space canvas into boards, sorts the boards by
 * precedence and places them greedily, each tested against the screen controls and the boards
 * already placed. The chosen nudge and the fade level live on the canvas and carry over to the
 * next call, while the elements themselves are changed in place. The elements must therefore come
 * in at their projected positions each time: a second pass over the same list would shift and fade
 * them twice.
 */
#include "engine/LabelLayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// The comparisons are strict, so rects that only share an edge do not overlap: one from y 10 to 15
// clears one that starts at 15.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Inside(const Rect& r, Vec2 screen) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.x && r.y + r.height <= screen.y;
}
Rect Union(const Rect& a, const Rect& b) {
    const Vec2 lo = glm::min(a.min(), b.min()), hi = glm::max(a.max(), b.max());
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
Rect Shifted(Rect r, float dy) {
    r.y += dy;
    return r;
}

struct Board {
    Canvas* canvas = nullptr;
    Rect rect;
    std::vector<size_t> items;
};

}  // namespace

std::vector<Rect> ScreenControls(const std::vector<UIElement>& elements, Vec2 screen, const LabelLayoutRules& rules) {
    std::vector<Rect> out;
    const float limit = rules.largestBlocker * screen.x * screen.y;
    for (const UIElement& e : elements) {
        if (!e.graphic || e.alpha <= 0.01f || !e.canvas || e.canvas->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        if (e.bounds.width <= 0 || e.bounds.height <= 0 || e.bounds.width * e.bounds.height > limit) continue;
        out.push_back(e.bounds);
    }
    return out;
}

void ArrangeWorldLabels(std::vector<UIElement>& elements, Vec2 screen, float dt, const LabelLayoutRules& rules) {
    std::vector<Board> boards;
    for (size_t i = 0; i < elements.size(); i++) {
        const UIElement& e = elements[i];
        if (!e.canvas || e.canvas->renderMode != RenderMode::WorldSpace || !e.graphic) continue;
        // Only the last board is compared, so the elements of one canvas must be adjacent in the
        // list to form one board.
        if (boards.empty() || boards.back().canvas != e.canvas) boards.push_back({e.canvas, e.bounds, {}});
        Board& b = boards.back();
        b.rect = b.items.empty() ? e.bounds : Union(b.rect, e.bounds);
        b.items.push_back(i);
    }
    if (boards.empty()) return;
    const std::vector<Rect> controls = ScreenControls(elements, screen, rules);

    std::vector<size_t> order(boards.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    // Stable, so boards equal in all three keys keep their list order and do not swap places
    // between frames.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Canvas *ca = boards[a].canvas, *cb = boards[b].canvas;
        if (ca->labelPriority != cb->labelPriority) return ca->labelPriority > cb->labelPriority;
        if (ca->sortingOrder != cb->sortingOrder) return ca->sortingOrder > cb->sortingOrder;
        return boards[a].rect.y < boards[b].rect.y;
    });

    std::vector<Rect> placed;
    for (size_t index : order) {
        Board& b = boards[index];
        Canvas& c = *b.canvas;
        const auto clearOf = [&](const std::vector<Rect>& rects, const Rect& r) {
            return std::none_of(rects.begin(), rects.end(), [&](const Rect& o) { return Overlap(r, o); });
        };
        // The nudges tried: none, the last one given (so a board stays put once moved), then up and down.
        const float most = rules.maxShiftShare * b.rect.height;
        // A board 40 high with a share of 0.6 tries 0, its last shift, 12, 24, -12 and -24, and
        // takes the first that fits.
        float shifts[] = {0, c.layoutShift, most * 0.5f, most, -most * 0.5f, -most};
        bool underControl = true, shown = false;
        float shift = 0;
        for (float s : shifts) {
            const Rect r = Shifted(b.rect, s);
            if (!Inside(r, screen) || !clearOf(controls, r)) continue;
            // Cleared before the test against other boards, so a board blocked only by boards
            // fades out. The flag stays set, and the board vanishes at once, when every try was
            // off the screen or over a control.
            underControl = false;
            if (!clearOf(placed, r)) continue;
            shown = true;
            shift = s;
            break;
        }
        if (shown) {
            placed.push_back(Shifted(b.rect, shift));
            c.layoutShift = shift;
            // At 6 per second and a 60 Hz frame this adds 0.1, so a full fade takes ten frames.
            c.layoutAlpha = std::min(1.0f, c.layoutAlpha + rules.fadePerSecond * dt);
        } else if (underControl) {
            c.layoutAlpha = 0;
        } else {
            c.layoutAlpha = std::max(0.0f, c.layoutAlpha - rules.fadePerSecond * dt);
            // While it fades it keeps its place and is not counted: the boards that won draw over it.
            shift = c.layoutShift;
        }
        for (size_t i : b.items) {
            UIElement& e = elements[i];
            e.alpha *= c.layoutAlpha;
            e.bounds.y += shift;
            for (Vec2& p : e.corners) p.y += shift;
            if (e.clipped) e.clip.y += shift;
        }
    }
}

}  // namespace eng
