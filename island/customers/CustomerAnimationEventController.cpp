/*
 * Turns a named animation event into an unrotated dust effect at this object's position; events
 * with other names are ignored.
 */
#include "island/customers/CustomerAnimationEventController.h"

#include "engine/Reflect.h"
#include "island/customers/SelfRemovingEffect.h"

void CustomerAnimationEventController::SpawnFootstepParticle() {
    customers::SpawnSelfRemovingEffect(footstepParticle.Get(), transform()->position(), eng::Identity());
}

void CustomerAnimationEventController::OnAnimationEvent(const std::string& name) {
    if (name == "SpawnFootstepParticle") SpawnFootstepParticle();
}
