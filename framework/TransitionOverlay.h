// The full-screen transition overlay: the UI manager's transition animator picks the state
// (FadeIN, FadeOut, SlideIN, SlideOUT); this draws it, fading the overlay's alpha or sliding its
// panel across the screen along the state's clip, and hides the overlay once it has opened again.
#pragma once
#include "engine/Animator.h"
#include "engine/UI.h"

namespace Quarn::Core {

class TransitionOverlay : public eng::Component {
public:
    eng::Ref<eng::Animator> animator;     // the transition animator (on this object when unset)
    eng::Ref<eng::CanvasGroup> group;     // faded by FadeIN / FadeOut
    eng::Ref<eng::RectTransform> panel;   // slid in from the right and out to the left
    // Slides ease in and out; false moves them at an even pace.
    bool easeSlide = true;

    // The overlay's cover for a state at a phase in [0, 1]: alpha and slide offset in panel widths.
    struct Look {
        float alpha = 0;
        float slide = 0;
        bool opened = false;  // an opening that has played through
    };
    static Look LookFor(const eng::AnimatorStateInfo& state, bool easeSlide);

    // An animator on this object serves when the field is unset; one of the two must be there.
    void CheckScene() const;
    void Awake() override;
    void LateUpdate() override;

    template <class F> static void Reflect(F& f) {
        f("animator", &TransitionOverlay::animator);
        f.Required("group", &TransitionOverlay::group);
        f.Required("panel", &TransitionOverlay::panel);
        f("easeSlide", &TransitionOverlay::easeSlide);
    }

private:
    bool TriggerPending() const;
};

}  // namespace Quarn::Core
