#include "island/player/PlayerAnimationEventController.h"

#include "engine/Reflect.h"
#include "engine/World.h"
#include "island/player/PlayerController.h"

void PlayerAnimationEventController::SpawnFootstepParticle() {
    auto* pc = PlayerController::instance.Get();
    if (!pc) return;
    // The template waits hidden in the scene; the copy plays and removes itself when its burst ends.
    eng::Instantiate(*footstepParticle, pc->charRoot->position(), eng::Identity())->SetActive(true);
}

void PlayerAnimationEventController::OnAnimationEvent(const std::string& name) {
    if (name == "SpawnFootstepParticle") SpawnFootstepParticle();
}
