/*
 * Passes the movement state and a speed derived from the owning mine's level to the animator, and
 * answers the clip's cut event by asking the spawner for a collectable.
 */
#include "island/production/WorkerAnimatorController.h"

#include "engine/Reflect.h"
#include "island/buildings/MacroLibrary.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineCollectableSpawner.h"

float WorkerAnimatorController::WorkSpeedFor(int speedLevel) {
    return MacroLibrary::Remap(static_cast<float>(speedLevel), 1, 8, 1.5f, 8);
}

void WorkerAnimatorController::Awake() { UpdateSpeed(); }

void WorkerAnimatorController::ChangeMovementState(int state) {
    animator->SetInteger(Walk, state);
}

// The mine's level is read at the moment of the call, so a later upgrade reaches the animator only
// when this runs again.
void WorkerAnimatorController::UpdateSpeed() {
    animator->SetFloat(WorkSpeed, WorkSpeedFor(ownerIcemine->speedLevel));
}

void WorkerAnimatorController::SpawnIceCube() {
    imcs->SpawnCollectable(kurek.Get() ? kurek.Get() : transform());
}

void WorkerAnimatorController::OnAnimationEvent(const std::string& name) {
    if (name == "SpawnIceCube") SpawnIceCube();
}
