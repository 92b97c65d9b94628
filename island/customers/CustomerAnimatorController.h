// Drives a tourist's animation state machine through "movementState", "actionState" and
// "WalkOffset", and poses the primitive figure from the state the machine is in (the renderer
// draws meshes only, so limbs swing here).
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

class CustomerAnimatorController : public eng::Component {
public:
    static inline int MovementState = eng::Animator::StringToHash("movementState");
    static inline int ActionState = eng::Animator::StringToHash("actionState");
    static inline int WalkOffset = eng::Animator::StringToHash("WalkOffset");

    eng::Ref<eng::Animator> animator;
    // The figure's parts the pose moves; any of them may be missing.
    eng::Ref<eng::Transform> poseRoot;
    eng::Ref<eng::Transform> leftLeg;
    eng::Ref<eng::Transform> rightLeg;
    eng::Ref<eng::Transform> leftArm;
    eng::Ref<eng::Transform> rightArm;
    // Degrees a limb swings either way at full stride.
    float swingAngle = 30;

    // 0 standing, 1 walking, 2 walking into or out of an igloo.
    void ChangeMovementState(int state);
    // The E_CustomerActionState value: 0 nothing, 1 fishing, 2 camera, 3 lying.
    void ChangeActionState(int state);
    int GetMovementState() const;
    int GetActionState() const;

    void Awake() override;
    void LateUpdate() override;

    template <class F> static void Reflect(F& f) {
        f("animator", &CustomerAnimatorController::animator);
        f("poseRoot", &CustomerAnimatorController::poseRoot);
        f("leftLeg", &CustomerAnimatorController::leftLeg);
        f("rightLeg", &CustomerAnimatorController::rightLeg);
        f("leftArm", &CustomerAnimatorController::leftArm);
        f("rightArm", &CustomerAnimatorController::rightArm);
        f("swingAngle", &CustomerAnimatorController::swingAngle);
    }

private:
    struct Rest {
        eng::Vec3 position{0};
        eng::Quat rotation = eng::Identity();
        bool taken = false;
    };
    void TakeRest();
    Rest rootRest_, leftLegRest_, rightLegRest_, leftArmRest_, rightArmRest_;
};
