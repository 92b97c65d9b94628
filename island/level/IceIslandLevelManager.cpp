#include "island/level/IceIslandLevelManager.h"

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "island/level/IslandStats.h"
#include "island/save/FrameSave.h"
#include "island/save/MainSaveLoad.h"
#include "island/save/SaveBounds.h"

void IceIslandLevelManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

std::vector<KindRegistry*> IceIslandLevelManager::Registries() const {
    std::vector<KindRegistry*> out;
    for (KindRegistry* kind : {static_cast<KindRegistry*>(igloM.Get()), static_cast<KindRegistry*>(iceM.Get()),
                               static_cast<KindRegistry*>(penguinRockM.Get()), static_cast<KindRegistry*>(iceDockM.Get())})
        if (kind) out.push_back(kind);
    return out;
}

void IceIslandLevelManager::InitLevel() {
    instance = this;
    // The framework's sub-levels start before the save is read: a step's start sees fresh values.
    Quarn::Core::LevelManager::InitLevel();
    MainSaveLoad::Load();
    moneyManager->Init();
    // Before anything takes its figures from the save, and before the books start: notes paid at
    // load are in the wallet the island starts with.
    SaveBounds::Apply(*this);
    playerT->Init();
    IslandStats::IslandStarted(MoneyManager::instance ? MoneyManager::instance->money : 0);
    for (KindRegistry* kind : Registries()) kind->Init();
    // Last: the cards read the counters' restored levels.
    for (auto& station : upgradeManagerCumulatives)
        if (station) station->Init();
}

void IceIslandLevelManager::RebuildCumulatives() {
    for (auto& station : upgradeManagerCumulatives)
        if (station) station->RebuildAllCards();
}

void IceIslandLevelManager::SaveEverything() {
    for (KindRegistry* kind : Registries()) kind->SaveEverythingInHere();
    if (MainSaveLoad::instance) FrameSave::Mark();
}

void IceIslandLevelManager::Update() {
    if (eng::Input::GetKeyDown("D")) SaveEverything();
}
