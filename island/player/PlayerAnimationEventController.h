// Footstep dust, spawned when the walk clip's event asks for it.
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

// Filters animation events by name and passes the footstep one to the spawn method, which Reflect
// also exposes by name; each step copies the required template at the player's model.
class PlayerAnimationEventController : public eng::Component, public eng::AnimationEventReceiver {
public:
    eng::Ref<eng::GameObject> footstepParticle;

    void SpawnFootstepParticle();
    void OnAnimationEvent(const std::string& name) override;

    template <class F> static void Reflect(F& f) {
        f.Required("footstepParticle", &PlayerAnimationEventController::footstepParticle);
        f.Method("SpawnFootstepParticle", &PlayerAnimationEventController::SpawnFootstepParticle);
    }
};
