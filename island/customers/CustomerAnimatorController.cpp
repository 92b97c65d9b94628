/*
 * Passes movement and action states to the animator as integers and reads them back from there,
 * keeping no copy.
 */
#include "island/customers/CustomerAnimatorController.h"

#include "engine/Random.h"
#include "engine/Reflect.h"

void CustomerAnimatorController::Awake() {
    // Drawn once in Awake, so the offset stays the same through later state changes.
    animator->SetFloat(WalkOffset, eng::Random::Range(0.0f, 1.0f));
}

void CustomerAnimatorController::ChangeMovementState(int state) {
    animator->SetInteger(MovementState, state);
}

void CustomerAnimatorController::ChangeActionState(int state) {
    animator->SetInteger(ActionState, state);
}

int CustomerAnimatorController::GetMovementState() const {
    return animator->GetInteger(MovementState);
}

int CustomerAnimatorController::GetActionState() const {
    return animator->GetInteger(ActionState);
}

