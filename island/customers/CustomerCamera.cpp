/*
 * Runs a flash loop as a task between StartFlashTimer and StopFlashTimer, which also show and hide
 * the camera object.
 */
#include "island/customers/CustomerCamera.h"

#include "engine/Random.h"
#include "engine/Reflect.h"
#include "island/customers/SelfRemovingEffect.h"

void CustomerCamera::StartFlashTimer() {
    // Shown first: a hidden object cannot run the flash loop.
    gameObject()->SetActive(true);
    // Without this, a second start would leave two loops flashing side by side.
    StopTask(flashTimerCorRef);
    // Set before the task starts, because the loop tests it before its first flash.
    usingFlash = true;
    flashTimerCorRef = StartTask(FlashTimer());
}

void CustomerCamera::StopFlashTimer() {
    StopTask(flashTimerCorRef);
    usingFlash = false;
    gameObject()->SetActive(false);
}

void CustomerCamera::Flash() {
    eng::Transform* at = flashPoint ? flashPoint.Get() : transform();
    customers::SpawnSelfRemovingEffect(flashParticle.Get(), at->position(), at->rotation());
}

eng::Task CustomerCamera::FlashTimer() {
    while (usingFlash) {
        Flash();
        co_await eng::Seconds(eng::Random::Range(kMinFlashWait, kMaxFlashWait));
    }
}
