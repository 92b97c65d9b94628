// The character's animation parameters: walking, riding and the arms' stack-holding layer.
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

class PlayerAnimController : public eng::Component {
public:
    static inline int Walk = eng::Animator::StringToHash("movementState");
    static inline int Vehicle = eng::Animator::StringToHash("vehicleState");

    eng::Ref<eng::Animator> animator;
    // Starts as walking so the first idle step writes "movementState" = 0.
    int animState = 1;

    // Writes "movementState" only when the walk state changes.
    void CheckSpeed(float velocity);
    void SetAnimMove();
    void SetAnimStop();
    // Weight of the "StackHold" layer.
    void SetLayerAmount(float amount);
    void SetVehicleState(int value);

    template <class F> static void Reflect(F& f) {
        f.Required("animator", &PlayerAnimController::animator);
        f("animState", &PlayerAnimController::animState);
        f.Method("SetAnimMove", &PlayerAnimController::SetAnimMove);
        f.Method("SetAnimStop", &PlayerAnimController::SetAnimStop);
    }
};
