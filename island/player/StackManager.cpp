#include "island/player/StackManager.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/player/PlayerController.h"

void StackManager::Awake() {
    instance = this;
    // Unrotated in the world, then hung on the stack point's parent so the column moves and turns
    // with the character while the stack point itself chases the hand.
    eng::GameObject* go = gameObject()->world()->CreateGameObject("Stacks");
    go->transform()->SetParent(stackPoint->parent(), true);
    go->transform()->localPosition = stackPoint->localPosition;
    stacks = go->transform();
}

void StackManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

int StackManager::Capacity() const {
    return MaxAmount + kCubesPerStorageLevel * storage->LevelIndex();
}

void StackManager::AddCollectable(CollectibleIce* collectibleIce) {
    std::erase_if(collectables, [](const eng::Ref<CollectibleIce>& r) { return !r; });
    if (collectibleIce && std::find(collectables.begin(), collectables.end(), collectibleIce) == collectables.end())
        collectables.emplace_back(collectibleIce);
    UpdateHoldLayer();
    if (CheckIfStacksFull()) UnhideMaxUi();
}

CollectibleIce* StackManager::RemoveCollectable() {
    std::erase_if(collectables, [](const eng::Ref<CollectibleIce>& r) { return !r; });
    if (collectables.empty()) return nullptr;
    CollectibleIce* top = collectables.back().Get();
    collectables.pop_back();
    HideMaxUi();
    UpdateHoldLayer();
    return top;
}

bool StackManager::CheckIfStacksFull() const { return static_cast<int>(collectables.size()) >= Capacity(); }
bool StackManager::CheckIfAnyStackAvailable() const { return !collectables.empty(); }
bool StackManager::GetIfHaveAnyStack() const { return !collectables.empty(); }

void StackManager::CheckMaxUi() {
    if (CheckIfStacksFull())
        UnhideMaxUi();
    else
        HideMaxUi();
}

void StackManager::HideMaxUi() {
    uiMax->SetActive(false);
}
void StackManager::UnhideMaxUi() {
    uiMax->SetActive(true);
}

void StackManager::UpdateHoldLayer() {
    auto* pc = PlayerController::instance.Get();
    if (pc && pc->playerAnimController) pc->playerAnimController->SetLayerAmount(collectables.empty() ? 0.0f : 1.0f);
}

void StackManager::Update() {
    if (!collectables.empty()) {
        if (CollectibleIce* bottom = collectables[0].Get()) bottom->transform()->SetPosition(stackPoint->position());
        // Each landed cube follows the one below sideways with a lag, sits packed on it, and keeps its depth.
        const float follow = std::min(1.0f, kSwayFollow * eng::Time::deltaTime());
        for (size_t i = 1; i < collectables.size(); i++) {
            CollectibleIce* cube = collectables[i].Get();
            CollectibleIce* under = collectables[i - 1].Get();
            if (!cube || !under || !cube->hasArrivedToStacks) continue;
            eng::Transform* t = cube->transform();
            const eng::Vec3 p = t->localPosition;
            // The cube below may still be on its way and not yet under the container.
            const eng::Vec3 q = under->transform()->parent() == t->parent()
                                    ? under->transform()->localPosition
                                    : (t->parent() ? t->parent()->InverseTransformPoint(under->transform()->position())
                                                   : under->transform()->position());
            t->localPosition = eng::Vec3(p.x + (q.x - p.x) * follow, q.y + cube->additiveHeight, p.z);
        }
    }
    // The bottom cube therefore follows the hand one frame later.
    stackPoint->SetPosition(handTransform->position());
}
