#include "island/customers/CustomerAnimatorController.h"

#include <cmath>

#include "engine/Random.h"
#include "engine/Reflect.h"

namespace {
constexpr float kTwoPi = 6.28318530718f;
// How far the body rises at each step, leans and sinks through an igloo door, and, lying on its
// back, lifts off the ground (half the body's depth) and slides forward to lie centred on its spot.
constexpr float kStepBob = 0.05f;
constexpr float kDoorLean = 25;
constexpr float kDoorCrouch = 0.15f;
constexpr float kLyingLift = 0.3f;
constexpr float kLyingShift = 0.8f;
constexpr float kFishArm = -55;
constexpr float kPhotoArm = -80;

eng::Quat AboutX(float degrees) { return eng::Euler(eng::Vec3(degrees, 0, 0)); }
}  // namespace

void CustomerAnimatorController::Awake() {
    if (eng::Animator* a = animator.Get()) a->SetFloat(WalkOffset, eng::Random::Range(0.0f, 1.0f));
    TakeRest();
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

void CustomerAnimatorController::TakeRest() {
    auto take = [](const eng::Ref<eng::Transform>& r, Rest& rest) {
        if (eng::Transform* t = r.Get()) rest = {t->localPosition, t->localRotation, true};
    };
    take(poseRoot, rootRest_);
    take(leftLeg, leftLegRest_);
    take(rightLeg, rightLegRest_);
    take(leftArm, leftArmRest_);
    take(rightArm, rightArmRest_);
}

void CustomerAnimatorController::LateUpdate() {
    eng::Animator* a = animator.Get();
    if (!a) return;
    const eng::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    const bool walking = info.IsName("Walk") || info.IsName("IgloWalk");
    const bool door = info.IsName("IgloWalk");
    const bool lying = info.IsName("Lie");
    // Figures in step with each other look mechanical: each walks from its own offset.
    const float cycle = std::sin(kTwoPi * (info.Phase() + a->GetFloat(WalkOffset)));
    const float swing = walking ? cycle * swingAngle : 0.0f;

    auto pose = [](const eng::Ref<eng::Transform>& r, const Rest& rest, const eng::Vec3& offset, const eng::Quat& turn) {
        eng::Transform* t = r.Get();
        if (!t || !rest.taken) return;
        t->localPosition = rest.position + offset;
        t->localRotation = rest.rotation * turn;
    };
    eng::Vec3 lift(0);
    eng::Quat lean = eng::Identity();
    if (walking) lift.y = std::abs(cycle) * kStepBob;
    if (door) {
        lift.y -= kDoorCrouch;
        lean = AboutX(kDoorLean);
    }
    if (lying) {
        lift.y += kLyingLift;
        lift.z += kLyingShift;
        lean = AboutX(-90);
    }
    pose(poseRoot, rootRest_, lift, lean);
    pose(leftLeg, leftLegRest_, eng::Vec3(0), AboutX(swing));
    pose(rightLeg, rightLegRest_, eng::Vec3(0), AboutX(-swing));
    float arms = 0;
    if (info.IsName("Fish")) arms = kFishArm;
    if (info.IsName("Photo")) arms = kPhotoArm;
    pose(leftArm, leftArmRest_, eng::Vec3(0), AboutX(arms != 0 ? arms : -swing));
    pose(rightArm, rightArmRest_, eng::Vec3(0), AboutX(arms != 0 ? arms : swing));
}
