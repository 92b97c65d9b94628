/*
 * Runs one camera step as two timed tasks joined by an event. The first task waits, then hands the
 * target's pose to the game manager; the manager's end-of-move event starts the second, which ends
 * the step. A step that cannot move ends straight away, without the closing wait.
 */
#include "framework/CameraMotionSubSystem.h"

#include <iostream>

#include "framework/GameManager.h"

namespace Quarn::GenericSystems {

using Quarn::Core::GameManager;
using Quarn::Core::ScreenTransitionAnimMove;

void CameraMotionSubSystem::StartSubSystem() {
    // Starting again during the opening delay replaces that wait, so one start leads to one move.
    StopTask(startCorRef);
    startCorRef = StartTask(StartRoutine());
}

eng::Task CameraMotionSubSystem::StartRoutine() {
    co_await eng::Seconds(StartDelay);
    MoveCameraToTarget();
}

void CameraMotionSubSystem::MoveCameraToTarget() {
    // Manager and target are looked up after the delay, so either may have gone since the step
    // started.
    GameManager* gm = GameManager::instance.Get();
    eng::Transform* target = moveTargetTransform.Get();
    if (TargetMoveType == ScreenTransitionAnimMove::none || !gm) {
        EndSubSystem(false);
        return;
    }
    if (!target) {
        // Nothing to fly to: the shot is skipped rather than the level stalled.
        std::cerr << "CameraMotionSubSystem \"" << gameObject()->Path() << "\": no moveTargetTransform, step skipped\n";
        EndSubSystem(false);
        return;
    }
    // Subscribed before the move is requested, so even an end raised during that call is heard.
    // Removal uses the same owner and name.
    gm->EndOfCamMoveAnimEvent.Add(this, "OnCameraReachedToTarget", [this] { OnCameraReachedToTarget(); });
    if (TargetMoveType == ScreenTransitionAnimMove::Move)
        gm->MoveCam(target->position(), target->rotation(), targetAnimationType, CamMoveSpeed, animationDelay);
    else
        gm->BlinkCam(target->position(), target->rotation(), targetAnimationType, animationDelay);
}

void CameraMotionSubSystem::OnCameraReachedToTarget() {
    // Off the event before the wait: a second camera change during it must not end the step twice.
    if (GameManager* gm = GameManager::instance.Get()) gm->EndOfCamMoveAnimEvent.Remove(this, "OnCameraReachedToTarget");
    StopTask(cameraReachedCorRef);
    cameraReachedCorRef = StartTask(CameraReachedRoutine());
}

eng::Task CameraMotionSubSystem::CameraReachedRoutine() {
    co_await eng::Seconds(delayForNextSub);
    EndSubSystem(false);
}

}  // namespace Quarn::GenericSystems
