#include "island/level/IceIslandLevelManager.h"

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "island/save/MainSaveLoad.h"

namespace {
const bool kRegistered =
    (eng::TypeRegistry::Get().Register<IceIslandLevelManager>("IceIslandLevelManager"), true);

// Runs the scene method `method` of the first component on `registry` that offers it.
void CallRegistry(eng::GameObject* registry, const std::string& method) {
    if (!registry) return;
    for (auto& c : registry->components()) {
        const eng::TypeInfo* t = c->typeInfo();
        if (!t) continue;
        if (auto it = t->methods.find(method); it != t->methods.end()) {
            it->second(*c);
            return;
        }
    }
}
}  // namespace

void IceIslandLevelManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void IceIslandLevelManager::InitLevel() {
    instance = this;
    // The framework's sub-levels start before the save is read: a step's start sees fresh values.
    Quarn::Core::LevelManager::InitLevel();
    MainSaveLoad::Load();
    if (playerT) playerT->Init();
    if (moneyManager) moneyManager->Init();
    if (igloM) igloM->Init();
    if (iceM) iceM->Init();
    CallRegistry(penguinRockM.Get(), "Init");
    CallRegistry(iceDockM.Get(), "Init");
    // Last: the cards read the counters' restored levels.
    for (auto& station : upgradeManagerCumulatives)
        if (station) station->Init();
}

void IceIslandLevelManager::RebuildCumulatives() {
    for (auto& station : upgradeManagerCumulatives)
        if (station) station->RebuildAllCards();
}

void IceIslandLevelManager::SaveEverything() {
    if (igloM) igloM->SaveEverythingInHere();
    if (iceM) iceM->SaveEverythingInHere();
    CallRegistry(penguinRockM.Get(), "SaveEverythingInHere");
    CallRegistry(iceDockM.Get(), "SaveEverythingInHere");
    if (MainSaveLoad::instance) MainSaveLoad::Save();
}

void IceIslandLevelManager::Update() {
    if (eng::Input::GetKeyDown("D")) SaveEverything();
}
