// Drives a tourist's animation state machine through "movementState", "actionState" and
// "WalkOffset"; the figure's AnimatorPose (the "tourist" pose set) moves its limbs from the state the
// machine is in.
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

class CustomerAnimatorController : public eng::Component {
public:
    static inline int MovementState = eng::Animator::StringToHash("movementState");
    static inline int ActionState = eng::Animator::StringToHash("actionState");
    static inline int WalkOffset = eng::Animator::StringToHash("WalkOffset");

    eng::Ref<eng::Animator> animator;

    // 0 standing, 1 walking, 2 walking into or out of an igloo.
    void ChangeMovementState(int state);
    // The E_CustomerActionState value: 0 nothing, 1 fishing, 2 camera, 3 lying.
    void ChangeActionState(int state);
    int GetMovementState() const;
    int GetActionState() const;

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f.Required("animator", &CustomerAnimatorController::animator);
    }
};
