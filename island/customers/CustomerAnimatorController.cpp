#include "island/customers/CustomerAnimatorController.h"

#include "engine/Random.h"
#include "engine/Reflect.h"

void CustomerAnimatorController::Awake() {
    if (eng::Animator* a = animator.Get()) a->SetFloat(WalkOffset, eng::Random::Range(0.0f, 1.0f));
}

void CustomerAnimatorController::ChangeMovementState(int state) {
    if (eng::Animator* a = animator.Get()) a->SetInteger(MovementState, state);
}

void CustomerAnimatorController::ChangeActionState(int state) {
    if (eng::Animator* a = animator.Get()) a->SetInteger(ActionState, state);
}

int CustomerAnimatorController::GetMovementState() const {
    eng::Animator* a = animator.Get();
    return a ? a->GetInteger(MovementState) : 0;
}

int CustomerAnimatorController::GetActionState() const {
    eng::Animator* a = animator.Get();
    return a ? a->GetInteger(ActionState) : 0;
}

