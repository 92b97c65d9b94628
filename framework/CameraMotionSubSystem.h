// A ready-made step: wait, take the main camera to a target pose with one of the game manager's
// camera transitions, wait again, then end so the next step runs.
#pragma once
#include "framework/SubSystemQuarn.h"
#include "framework/Transitions.h"

namespace Quarn::GenericSystems {

class CameraMotionSubSystem : public Quarn::Core::SubSystemQuarn {
public:
    eng::Ref<eng::Transform> moveTargetTransform;
    Quarn::Core::ScreenTransitionAnim targetAnimationType = Quarn::Core::ScreenTransitionAnim::Slide;
    Quarn::Core::ScreenTransitionAnimMove TargetMoveType = Quarn::Core::ScreenTransitionAnimMove::Move;
    float CamMoveSpeed = 1;
    float animationDelay = 0;
    float StartDelay = 0;
    float delayForNextSub = 0;

    void StartSubSystem() override;
    void MoveCameraToTarget();
    void OnCameraReachedToTarget();

    template <class F> static void Reflect(F& f) {
        SubSystemQuarn::Reflect(f);
        f("moveTargetTransform", &CameraMotionSubSystem::moveTargetTransform);
        f("targetAnimationType", &CameraMotionSubSystem::targetAnimationType);
        f("TargetMoveType", &CameraMotionSubSystem::TargetMoveType);
        f("CamMoveSpeed", &CameraMotionSubSystem::CamMoveSpeed);
        f("animationDelay", &CameraMotionSubSystem::animationDelay);
        f("StartDelay", &CameraMotionSubSystem::StartDelay);
        f("delayForNextSub", &CameraMotionSubSystem::delayForNextSub);
    }

private:
    eng::Task StartRoutine();
    eng::Task CameraReachedRoutine();

    eng::TaskHandle startCorRef;
    eng::TaskHandle cameraReachedCorRef;
};

}  // namespace Quarn::GenericSystems
