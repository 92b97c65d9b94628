/*
 * Ties the player's parts together: Start hands the model to the joystick, which also enables
 * movement, and later calls are passed on to the joystick, animator, trigger or stack.
 */
#include "island/player/PlayerController.h"

#include "engine/Reflect.h"
#include "island/player/StackManager.h"

void PlayerController::Awake() { instance = this; }

void PlayerController::OnDestroy() {
    // Clears the shared reference only if it still points here, so a newer controller keeps its
    // place.
    if (instance.Get() == this) instance = nullptr;
}

void PlayerController::Start() {
    joystick->SetJoystickObject(playerTransform.Get());
}

void PlayerController::SwitchVehicle() {
    if (!vehicle) return;
    // The vehicle's active flag decides the direction of the switch, so animation state and speed
    // must change along with it.
    if (vehicle->activeSelf()) {
        vehicle->SetActive(false);
        playerAnimController->SetVehicleState(0);
        pTrigger->currentSpeed = pTrigger->maxSpeed;
    } else {
        vehicle->SetActive(true);
        playerAnimController->SetVehicleState(1);
        // A fixed riding speed whatever maxSpeed is; the level bonus still comes on top.
        pTrigger->currentSpeed = PlayerTrigger::kRidingSpeed;
    }
}

void PlayerController::EnableJoystick() {
    joystick->EnableJoystick();
}
void PlayerController::UnhideVehicleUi() { EnableJoystick(); }
void PlayerController::DisableJoystick() {
    joystick->DisableJoystick();
}
void PlayerController::HideVehicleUi() { DisableJoystick(); }

void PlayerController::UpgradeChecker() {
    if (auto* stack = StackManager::instance.Get()) stack->CheckMaxUi();
}
