// Footstep dust, spawned when the walk clip's event asks for it. Sits on the animator's object.
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

class CustomerAnimationEventController : public eng::Component, public eng::AnimationEventReceiver {
public:
    eng::Ref<eng::GameObject> footstepParticle;

    void SpawnFootstepParticle();
    void OnAnimationEvent(const std::string& name) override;

    template <class F> static void Reflect(F& f) {
        f("footstepParticle", &CustomerAnimationEventController::footstepParticle);
        f.Method("SpawnFootstepParticle", &CustomerAnimationEventController::SpawnFootstepParticle);
    }
};
