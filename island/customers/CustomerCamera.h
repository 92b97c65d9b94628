// A tourist's photo camera: while raised it flashes at once and then every 0.5 to 2 s.
#pragma once
#include "engine/GameObject.h"
#include "engine/Task.h"

class CustomerCamera : public eng::Component {
public:
    static constexpr float kMinFlashWait = 0.5f;
    static constexpr float kMaxFlashWait = 2.0f;

    // Optional: the flash goes off at the camera's own place without it.
    eng::Ref<eng::Transform> flashPoint;
    // Optional: without it the camera flashes unseen.
    eng::Ref<eng::GameObject> flashParticle;
    eng::TaskHandle flashTimerCorRef;
    bool usingFlash = false;

    void StartFlashTimer();
    void StopFlashTimer();
    // One flash at the flash point; the copy removes itself when its burst ends.
    void Flash();

    template <class F> static void Reflect(F& f) {
        f("flashPoint", &CustomerCamera::flashPoint);
        f("flashParticle", &CustomerCamera::flashParticle);
        f("usingFlash", &CustomerCamera::usingFlash);
        f.Method("StartFlashTimer", &CustomerCamera::StartFlashTimer);
        f.Method("StopFlashTimer", &CustomerCamera::StopFlashTimer);
    }

private:
    eng::Task FlashTimer();
};
