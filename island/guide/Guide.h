// Leads the player: an arrow at the player's feet towards the current goal, a marker at the screen's
// edge while the goal is off the screen (or under the screen's controls), and at a first start a
// hand that says "drag to move" until the player first moves. Through the first-time chain the arrow
// always shows; after it, only once nothing has happened for `idleSeconds`.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "island/guide/GuideGoals.h"
#include "island/guide/GuideProgress.h"

class Guide : public eng::Component {
public:
    static inline eng::Ref<Guide> instance;

    // The world arrow's root (drawn flat, pointing along its +Z).
    eng::Ref<eng::Transform> arrow;
    // The edge marker's root on the screen canvas, its pointer drawn towards the root's +Y.
    eng::Ref<eng::RectTransform> marker;
    // The first-start hint and the hand in it that sways.
    eng::Ref<eng::GameObject> hint;
    eng::Ref<eng::RectTransform> hand;
    // After the chain, how long without anything happening before the arrow shows again.
    float idleSeconds = 8;
    // How far from the player the arrow stands, and the marker from the screen's edge (canvas units).
    float arrowDistance = 1.3f;
    float markerInset = 60;
    // Nearer than this (metres, on the ground) the player is at the goal: no arrow.
    float arrivedWithin = 1.6f;

    struct Reached {
        std::string goal;
        double seconds = 0;
    };
    // The chain steps reached in this run, with the simulated time.
    const std::vector<Reached>& reached() const { return reached_; }
    guide::Step step() const { return step_; }
    const std::optional<guide::Goal>& goal() const { return goal_; }
    bool arrowShown() const;
    bool markerShown() const;
    bool hintShown() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("arrow", &Guide::arrow);
        f.Required("marker", &Guide::marker);
        f.Required("hint", &Guide::hint);
        f.Required("hand", &Guide::hand);
        f("idleSeconds", &Guide::idleSeconds);
        f("arrowDistance", &Guide::arrowDistance);
        f("markerInset", &Guide::markerInset);
        f("arrivedWithin", &Guide::arrivedWithin);
    }

private:
    // Moves past every step the island already satisfies, noting each.
    void Advance(const guide::IslandView& view);
    void PlaceArrow(const guide::IslandView& view, bool show);
    void PlaceMarker(bool show);
    // The screen's controls (wallet, buttons) as rectangles, measured now and then.
    const std::vector<eng::Rect>& Controls(eng::Vec2 screen);
    std::vector<eng::Rect> controls_;
    eng::Vec2 controlsFor_{0};
    int controlsIn_ = 0;
    void Highlight(eng::GameObject* object);

    guide::GuideProgress progress_;
    guide::Step step_ = guide::Step::FirstMine;
    guide::IslandView stepStart_;  // counts only
    guide::IslandView view_;       // this frame's look, its lists' room kept between frames
    guide::IslandView::Sources sources_;
    std::optional<guide::Goal> goal_;
    std::vector<Reached> reached_;
    eng::Ref<eng::GameObject> highlighted_;
    float idle_ = 0;
    int lastCarried_ = -1, lastWallet_ = 0;
    float sway_ = 0;
};
