#include "island/player/PlayerTrigger.h"

#include "engine/Reflect.h"
#include "island/save/MainSaveLoad.h"

void PlayerTrigger::Awake() {
    if (!rb) rb = GetComponent<eng::Rigidbody>();
}

void PlayerTrigger::Start() { currentSpeed = maxSpeed; }

void PlayerTrigger::Init() {
    auto* save = MainSaveLoad::instance.get();
    if (!save) return;
    if (speedScrObj) speedScrObj->SetLevelIndex(save->speedUpgradeLevel);
    if (storageScrObj) storageScrObj->SetLevelIndex(save->stackUpgradeLevel);
}

void PlayerTrigger::UpdateVelocity(const eng::Vec3& direction) {
    const int level = speedScrObj ? speedScrObj->LevelIndex() : 0;
    SPEED = currentSpeed + speedMultiplierConstant * static_cast<float>(level);
    // All three components: y stays 0, so nothing vertical builds up while steering.
    if (rb) rb->velocity = direction * SPEED;
}
