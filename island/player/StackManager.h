// The stack of ice cubes carried in the player's hands, bottom first, top last.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "island/player/CollectibleIce.h"
#include "island/upgrades/CounterScriptableObject.h"

class StackManager : public eng::Component {
public:
    static inline eng::Ref<StackManager> instance;

    eng::Ref<eng::Transform> stackPoint;
    // "Stacks": parent of every landed cube, created when the stack comes up.
    eng::Ref<eng::Transform> stacks;
    std::vector<eng::Ref<CollectibleIce>> collectables;
    int MaxAmount = 0;
    eng::Ref<eng::Transform> handTransform;
    eng::Ref<eng::GameObject> uiMax;
    eng::Ref<CounterScriptableObject> storage;

    static constexpr int kCubesPerStorageLevel = 2;
    static constexpr float kSwayFollow = 12;

    // MaxAmount + 2 per storage level.
    int Capacity() const;
    void AddCollectable(CollectibleIce* collectibleIce);
    // The top cube, now owned by the caller; null when nothing is carried.
    CollectibleIce* RemoveCollectable();
    bool CheckIfStacksFull() const;
    bool CheckIfAnyStackAvailable() const;
    bool GetIfHaveAnyStack() const;
    void CheckMaxUi();
    void HideMaxUi();
    void UnhideMaxUi();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("stackPoint", &StackManager::stackPoint);
        f("MaxAmount", &StackManager::MaxAmount);
        f.Required("handTransform", &StackManager::handTransform);
        f.Required("uiMax", &StackManager::uiMax);
        f.Required("storage", &StackManager::storage);
        f.Method("CheckMaxUi", &StackManager::CheckMaxUi);
        f.Method("HideMaxUi", &StackManager::HideMaxUi);
        f.Method("UnhideMaxUi", &StackManager::UnhideMaxUi);
    }

private:
    void UpdateHoldLayer();
};
