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
    if (igloM) igloM->Init();
    if (iceM) iceM->Init();
    if (penguinRockM) penguinRockM->Init();
    if (iceDockM) iceDockM->Init();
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
    if (penguinRockM) penguinRockM->SaveEverythingInHere();
    if (iceDockM) iceDockM->SaveEverythingInHere();
    if (MainSaveLoad::instance) FrameSave::Mark();
}

void IceIslandLevelManager::Update() {
    if (eng::Input::GetKeyDown("D")) SaveEverything();
}
