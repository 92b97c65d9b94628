/*
 * Moves cubes from the player's stack into a grid while the player is inside the trigger. The
 * trigger callbacks only set a flag; Update reads it, paces the takes with the timer and calls
 * GetIceCube when there is room. GetIceCube parents and records the cube, then sends it to the
 * cell FindPlacementPoint derives from the new count.
 */
#include "island/buildings/iceCubeDepotScript.h"

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "island/buildings/Iglo.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"

CollectibleIce* iceCubeDepotScript::GetLastCollectableRef() const {
    return collectibles.empty() ? nullptr : collectibles.back().Get();
}

void iceCubeDepotScript::RemoveLastCollectable() {
    if (!collectibles.empty()) collectibles.pop_back();
}

// The list keeps its (now empty) entries.
void iceCubeDepotScript::DestroyAllCollectableObjects() {
    for (auto& c : collectibles)
        if (c) eng::Destroy(c->gameObject());
}

void iceCubeDepotScript::OnTriggerEnter(eng::Collider* other) {
    if (other && other->GetComponent<PlayerTrigger>()) ifPossibleCollectableTake = true;
}

void iceCubeDepotScript::OnTriggerExit(eng::Collider* other) {
    if (other && other->GetComponent<PlayerTrigger>()) ifPossibleCollectableTake = false;
}

void iceCubeDepotScript::Update() {
    if (!ifPossibleCollectableTake) return;
    timer.Count();
    if (!timer.Due(kTakeInterval)) return;
    // Restarted before the checks, so a full depot or an empty stack also waits out a whole
    // period.
    timer.Restart(kTakeInterval);
    if (!GetIfStorageIsFull()) GetIceCube();
}

void iceCubeDepotScript::GetIceCube() {
    StackManager* stack = StackManager::instance.Get();
    CollectibleIce* ice = stack ? stack->RemoveCollectable() : nullptr;
    if (!ice) return;
    // Taken mid-flight into the stack: that flight ends here (see IceBuilder::AddHealth).
    ice->StopTask(ice->LerpToPlayerCorRef);
    eng::Tweens::Kill(ice->gameObject());
    ice->transform()->SetParent(transform(), true);
    // Appended before FindPlacementPoint runs, because that counts this cube too.
    collectibles.emplace_back(ice);
    eng::Tweens::LocalJump(ice->transform(), FindPlacementPoint(), kJumpPower, 1, kJumpDuration);
    eng::Tweens::LocalRotate(ice->transform(), eng::Identity(), kJumpDuration);
}

eng::Vec3 iceCubeDepotScript::FindPlacementPoint() const {
    const int n = static_cast<int>(collectibles.size());
    const eng::Vec3 p = placementPoint ? placementPoint->localPosition : eng::Vec3(0);
    // Sizes of zero or less count as 1, which avoids dividing by zero below.
    const int r = row > 0 ? row : 1;
    const int c = column > 0 ? column : 1;
    // With row 3 and column 2, cubes 1 to 3 get x steps 1, 2, 0; cube 4 starts the next z step and
    // cube 7 the next layer.
    const float x = spacing * static_cast<float>(n % r) + p.x;
    const float y = p.y + height * static_cast<float>((n - 1) / (r * c));
    const float z = -spacing * static_cast<float>(((n - 1) / r) % c) + p.z;
    return {x, y, z};
}
