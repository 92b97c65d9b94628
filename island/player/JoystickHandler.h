// Turns the on-screen joystick's two axes into the player's world direction every physics step.
#pragma once
#include "engine/GameObject.h"
#include "engine/Joystick.h"
#include "engine/Math.h"

class PlayerTrigger;

class JoystickHandler : public eng::Component {
public:
    eng::Ref<PlayerTrigger> playerTrigger;
    eng::Ref<eng::Joystick> _joystick;
    // Set by the player controller when the scene starts (the model turned to face the way it walks).
    eng::Ref<eng::Transform> charRoot;
    // Zones read it as "the player is moving": 1 with a direction, 0 without.
    float charSpeedForAnim = 0;
    // Until the player controller's scene start enables the joystick, the player cannot move.
    bool disableMovement = true;
    eng::Vec3 direction{0, 0, 0};

    void EnableJoystick();
    void DisableJoystick();
    void SetJoystickObject(eng::Transform* root);

    void FixedUpdate() override;

    template <class F> static void Reflect(F& f) {
        f.Required("playerTrigger", &JoystickHandler::playerTrigger);
        f.Required("_joystick", &JoystickHandler::_joystick);
        f("charRoot", &JoystickHandler::charRoot);
        f("charSpeedForAnim", &JoystickHandler::charSpeedForAnim);
        f("disableMovement", &JoystickHandler::disableMovement);
        f.Method("EnableJoystick", &JoystickHandler::EnableJoystick);
        f.Method("DisableJoystick", &JoystickHandler::DisableJoystick);
    }
};
