/*
 * On each LateUpdate, turns the animator's current state and phase into a Look and writes it to
 * the group's alpha and the panel's position. Once the Look is opened and none of the four
 * triggers is pending, the overlay switches its own object off. LookFor works from its arguments
 * alone, so the same state and phase give the same cover.
 */
#include "framework/TransitionOverlay.h"

#include "engine/Math.h"
#include "engine/Reflect.h"

namespace Quarn::Core {

namespace {
constexpr const char* kTriggers[] = {"FadeIN", "FadeOut", "SlideIN", "SlideOUT"};

// Flat at both ends, steepest in the middle: 0.25 gives 0.15625 and 0.5 gives 0.5.
float SmoothStep(float t) { return t * t * (3 - 2 * t); }
}  // namespace

TransitionOverlay::Look TransitionOverlay::LookFor(const eng::AnimatorStateInfo& state, bool easeSlide) {
    Look look;
    const float phase = eng::Clamp01(state.Phase());
    const float eased = easeSlide ? SmoothStep(phase) : phase;
    if (state.IsName("FadeIN")) {
        look.alpha = phase;
    } else if (state.IsName("FadeOut")) {
        look.alpha = 1 - phase;
        look.opened = phase >= 1;
    } else if (state.IsName("SlideIN")) {
        look.alpha = 1;
        // Runs from 1, a full panel width to the right, down to 0; SlideOUT carries on from 0 to
        // -1. On a panel 800 wide, -0.5 places it at x = -400.
        look.slide = 1 - eased;
    } else if (state.IsName("SlideOUT")) {
        look.alpha = 1;
        look.slide = -eased;
        look.opened = phase >= 1;
    } else {
        // The resting state: nothing covers the screen.
        look.opened = true;
    }
    return look;
}

void TransitionOverlay::CheckScene() const {
    if (!animator && !GetComponent<eng::Animator>())
        throw eng::SceneError("transition overlay \"" + gameObject()->Path() +
                              "\" has no animator: expected the path of the transition Animator, or one on its own object");
}

void TransitionOverlay::Awake() {
    if (!animator) animator = GetComponent<eng::Animator>();
}

// A trigger can be set while the animator still reports the resting state, which counts as opened.
// Without this test the overlay would hide before its transition began.
bool TransitionOverlay::TriggerPending() const {
    for (const char* t : kTriggers)
        if (animator->GetBool(t)) return true;
    return false;
}

void TransitionOverlay::LateUpdate() {
    const Look look = LookFor(animator->GetCurrentAnimatorStateInfo(0), easeSlide);
    group->alpha = look.alpha;
    panel->SetAnchoredPosition({look.slide * panel->size().x, panel->anchoredPosition().y});
    // Open again and nothing more asked for: out of the way of taps until the next transition.
    if (look.opened && !TriggerPending()) gameObject()->SetActive(false);
}

}  // namespace Quarn::Core
