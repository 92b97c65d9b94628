/*
 * Piles up cut cubes and hands them to the player's stack. A new cube is appended to the list,
 * jumps to its grid place and is counted for the save. The trigger callbacks set a flag, and while
 * it is set Update moves one cube per interval from the end of the list. The text board is
 * refreshed after each of these changes.
 */
#include "island/production/IceMineDepot.h"

#include <algorithm>
#include <string>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "island/player/CollectibleIce.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"
#include "island/save/IceMineManager.h"

void IceMineDepot::Start() {
    // Shows the restored count once the mine has rebuilt its cubes.
    Invoke("CheckForMaxCollectable", 0.1f, [this] { CheckForMaxCollectable(); });
}

int IceMineDepot::Capacity() const {
    const IceMine* mine = parentIceMine.Get();
    return MaxIceCount + kCubesPerStorageLevel * (mine ? mine->storageLevel : 0);
}

// At or above, since restored cubes are appended without a capacity check.
bool IceMineDepot::GetIfStorageIsFull() const { return Count() >= Capacity(); }

// Count must already include the new cube, so append it first. With row 3 and column 2, cubes 1, 2
// and 3 get x of 1, 2 and 0 spacings; cube 4 starts the next row at z of -1 spacing, and cube 7
// starts the second layer at y = height.
eng::Vec3 IceMineDepot::FindPlacementPoint() const {
    const int n = Count();
    const int r = std::max(1, row), c = std::max(1, column);
    return {spacing * static_cast<float>(n % r), height * static_cast<float>((n - 1) / (r * c)),
            -spacing * static_cast<float>(((n - 1) / r) % c)};
}

void IceMineDepot::AddCollectable(CollectibleIce* collectable) {
    if (!collectable) return;
    if (std::find(collectibles.begin(), collectibles.end(), collectable) == collectibles.end())
        collectibles.emplace_back(collectable);
    eng::Transform* t = collectable->transform();
    // The jump target is local to placementPoint, so the parent must be set first.
    t->SetParent(placementPoint.Get(), true);
    eng::Tweens::LocalJump(t, FindPlacementPoint(), kJumpPower, 1, kJumpDuration).OnComplete([collectable] {
        collectable->SpawnParticle();
    });
    if (placementPoint) eng::Tweens::Rotate(t, placementPoint->rotation(), kTurnDuration);
    RecordCount();
    CheckForMaxCollectable();
}

// Only turns the cube: the spawner has already listed and placed it, and its count came from the
// save.
void IceMineDepot::AddSavedCollectables(CollectibleIce* collectable) {
    if (collectable && placementPoint)
        eng::Tweens::Rotate(collectable->transform(), placementPoint->rotation(), kTurnDuration);
}

void IceMineDepot::RemoveLastCollectable() {
    if (collectibles.empty()) return;
    collectibles.pop_back();
    CheckForMaxCollectable();
}

void IceMineDepot::CheckForMaxCollectable() {
    if (!progressText) return;
    if (GetIfStorageIsFull())
        progressText->SetText("Full");
    else
        progressText->SetText(std::to_string(Count()) + "/" + std::to_string(Capacity()));
}

void IceMineDepot::RecordCount() {
    IceMine* mine = parentIceMine.Get();
    mine->SetSavedIceCubeCount(Count());
    if (IceMineManager* registry = mine->parentManager.Get()) registry->MarkDirty(mine);
}

void IceMineDepot::MoveIceCubeToPlayer() {
    if (!collectibles.empty()) {
        StackManager* stack = StackManager::instance.Get();
        if (stack && !stack->CheckIfStacksFull()) {
            // Read before the removal, which drops the list's entry. An entry whose cube is gone
            // still leaves the list and is recorded.
            CollectibleIce* top = collectibles.back().Get();
            RemoveLastCollectable();
            if (top) {
                // A cube still jumping in stops where it is, without its landing puff.
                eng::Tweens::Kill(top->gameObject(), false);
                top->LerpToPlayer();
                stack->AddCollectable(top);
            }
            RecordCount();
        }
        // Also reached when the player's stack is full and nothing moved; a depot with room keeps
        // its workers cutting.
        if (Count() < Capacity()) parentIceMine->StartMiningAnim();
    }
    CheckForMaxCollectable();
}

void IceMineDepot::Update() {
    if (!ifPossibleCollectableTake) return;
    timer.Count();
    if (timer.Due(kHandOverInterval)) {
        timer.Restart(kHandOverInterval);
        MoveIceCubeToPlayer();
    }
}

void IceMineDepot::OnTriggerEnter(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>()) return;
    ifPossibleCollectableTake = true;
    if (StackManager* stack = StackManager::instance.Get()) stack->CheckMaxUi();
}

void IceMineDepot::OnTriggerExit(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>()) return;
    ifPossibleCollectableTake = false;
    // Hidden on leaving even if the stack is still full; CheckMaxUi decides afresh on the next
    // entry.
    if (StackManager* stack = StackManager::instance.Get()) stack->HideMaxUi();
}
