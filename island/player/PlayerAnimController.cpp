/*
 * Writes the character's animator parameters, with animState remembering the walk state so that a
 * steady speed causes no repeated writes.
 */
#include "island/player/PlayerAnimController.h"

#include "engine/Reflect.h"

namespace {
constexpr float kMoveThreshold = 0.5f;
}  // namespace

// A speed of exactly 0.5 counts as standing.
void PlayerAnimController::CheckSpeed(float velocity) {
    if (velocity > kMoveThreshold && animState == 0)
        SetAnimMove();
    else if (velocity <= kMoveThreshold && animState == 1)
        SetAnimStop();
}

void PlayerAnimController::SetAnimMove() {
    animState = 1;
    animator->SetInteger(Walk, 1);
}

void PlayerAnimController::SetAnimStop() {
    animState = 0;
    animator->SetInteger(Walk, 0);
}

void PlayerAnimController::SetLayerAmount(float amount) {
    const int layer = animator->GetLayerIndex("StackHold");
    // A negative index means the layer wasn't found, and no weight is written.
    if (layer >= 0) animator->SetLayerWeight(layer, amount);
}

void PlayerAnimController::SetVehicleState(int value) {
    animator->SetInteger(Vehicle, value);
}
