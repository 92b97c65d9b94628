// The player's single instance: where other parts find its pieces, and the vehicle switch.
#pragma once
#include "engine/GameObject.h"
#include "island/player/JoystickHandler.h"
#include "island/player/PlayerAnimController.h"
#include "island/player/PlayerTrigger.h"

class PlayerController : public eng::Component {
public:
    static inline eng::Ref<PlayerController> instance;

    eng::Ref<PlayerAnimController> playerAnimController;
    eng::Ref<eng::Transform> charRoot;
    eng::Ref<JoystickHandler> joystick;
    eng::Ref<eng::Transform> playerTransform;
    // Optional: without a vehicle the switch does nothing.
    eng::Ref<eng::GameObject> vehicle;
    eng::Ref<PlayerTrigger> pTrigger;

    // Toggles walking and riding; bound to the vehicle button.
    void SwitchVehicle();
    void EnableJoystick();
    void UnhideVehicleUi();
    void DisableJoystick();
    void HideVehicleUi();
    // After a capacity upgrade: the full-stack marker follows the new capacity.
    void UpgradeChecker();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("playerAnimController", &PlayerController::playerAnimController);
        f.Required("charRoot", &PlayerController::charRoot);
        f.Required("joystick", &PlayerController::joystick);
        f.Required("playerTransform", &PlayerController::playerTransform);
        f("vehicle", &PlayerController::vehicle);
        f.Required("pTrigger", &PlayerController::pTrigger);
        f.Method("SwitchVehicle", &PlayerController::SwitchVehicle);
        f.Method("EnableJoystick", &PlayerController::EnableJoystick);
        f.Method("UnhideVehicleUi", &PlayerController::UnhideVehicleUi);
        f.Method("DisableJoystick", &PlayerController::DisableJoystick);
        f.Method("HideVehicleUi", &PlayerController::HideVehicleUi);
        f.Method("UpgradeChecker", &PlayerController::UpgradeChecker);
    }
};
