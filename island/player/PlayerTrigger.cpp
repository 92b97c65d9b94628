/*
 * Copies the saved upgrade levels into the speed and storage counters, and turns a steering
 * direction into the rigid body's velocity. Start sets currentSpeed to maxSpeed, replacing any
 * value the scene gave it.
 */
#include "island/player/PlayerTrigger.h"

#include "engine/Reflect.h"
#include "island/save/MainSaveLoad.h"

void PlayerTrigger::Awake() {
    if (!rb) rb = GetComponent<eng::Rigidbody>();
}

void PlayerTrigger::CheckScene() const {
    if (!rb && !GetComponent<eng::Rigidbody>())
        throw eng::SceneError("player body \"" + gameObject()->Path() + "\" has no rb and no Rigidbody of its own: expected one");
}

void PlayerTrigger::Start() { currentSpeed = maxSpeed; }

void PlayerTrigger::Init() {
    auto* save = MainSaveLoad::instance.get();
    if (!save) return;
    speedScrObj->SetLevelIndex(save->speedUpgradeLevel);
    storageScrObj->SetLevelIndex(save->stackUpgradeLevel);
}

void PlayerTrigger::UpdateVelocity(const eng::Vec3& direction) {
    const int level = speedScrObj->LevelIndex();
    // The level adds to the speed rather than scaling it: riding at 11 with level 5 and the
    // default 0.12 gives 11.6.
    SPEED = currentSpeed + speedMultiplierConstant * static_cast<float>(level);
    // All three components: y stays 0, so nothing vertical builds up while steering.
    rb->velocity = direction * SPEED;
}
