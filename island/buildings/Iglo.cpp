#include "island/buildings/Iglo.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/IgloAiManager.h"
#include "island/money/MoneyDepot.h"
#include "island/save/IgloManager.h"
#include "island/upgrades/UpgradeManagerSelecter.h"

void Iglo::Initialize() {
    // Nothing to pay is paid: a free igloo is in service from the start.
    if (igloOpenCost <= 0 && remainingCost > 0) remainingCost = 0;
    // A level out of the list (a save from a scene with more types) falls back to the nearest one.
    if (!iglos.empty()) currentLevel = std::clamp(currentLevel, 0, static_cast<int>(iglos.size()) - 1);

    if (_unlocker) _unlocker->UpdateBuyFillBar();
    RestoreState(currentState);
    // Laid out as that many drops would, but not counted again: the record holds them already.
    if (MoneyDepot* depot = moneyDepotRef.Get()) depot->RestoreMoney(savedMoneyAmountOnMoneyDepot);
    if (remainingCost <= 0) CheckUnlocker(true);
    if (UpgradeManagerSelecter* selector = _upgradeManagerSelecter.Get())
        selector->Init(igloTypes, currentLevel);
    CheckCurrentLevelIglo();
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
}

// A bought igloo always comes back in service: restored as Building or Melted it could never serve
// again, since its structure starts full, takes no cube and so never passes the landing check.
void Iglo::RestoreState(E_IgloStates restored) {
    currentState = remainingCost <= 0 ? E_IgloStates::InService : restored;
    EnterState(currentState, true);
}

void Iglo::ChangeState(E_IgloStates newState) {
    currentState = newState;
    EnterState(newState, false);
}

void Iglo::EnterState(E_IgloStates state, bool restoring) {
    switch (state) {
        case E_IgloStates::UnBuildable: OnStateUnBuildable(); break;
        case E_IgloStates::Building: OnStateBuilding(); break;
        case E_IgloStates::InService: OnStateInService(); break;
        case E_IgloStates::Melted:
            if (!restoring) {
                OnStateMelted();
                break;
            }
            // The notes dropped when it melted lie in the depot already, counted in the record.
            if (inServiceProgressBarImage) {
                inServiceProgressBarImage->fillAmount = 0;
                inServiceProgressBarImage->gameObject()->SetActive(false);
            }
            ExtinguishFire();
            if (igloAiManager) igloAiManager->ForceQuitAllCustomers();
            break;
    }
}

void Iglo::OnStateUnBuildable() {
    if (igloMesh) igloMesh->SetActive(false);
    ExtinguishFire();
}

void Iglo::OnStateBuilding() {
    if (igloMesh) igloMesh->SetActive(true);
    ExtinguishFire();
}

void Iglo::OnStateInService() {
    // The body is hidden only while the igloo is not bought.
    if (igloMesh) igloMesh->SetActive(true);
    ExtinguishFire();
    if (inServiceProgressBarImage) inServiceProgressBarImage->gameObject()->SetActive(true);
    if (buildProgressBarImage) buildProgressBarImage->fillAmount = 0;
    if (CustomerManager* customers = CustomerManager::instance.Get(); customers && buildingAdder)
        customers->AddBuildingToList(buildingAdder.Get());
}

void Iglo::OnStateMelted() {
    if (inServiceProgressBarImage) {
        inServiceProgressBarImage->fillAmount = 0;
        inServiceProgressBarImage->gameObject()->SetActive(false);
    }
    ExtinguishFire();
    if (igloAiManager) igloAiManager->ForceQuitAllCustomers();
    if (MoneyDepot* depot = moneyDepotRef.Get()) depot->SpawnMultipleMoney(kMeltedNotes);
}

IgloBuildScript* Iglo::CurrentLevel() const {
    if (currentLevel < 0 || currentLevel >= static_cast<int>(iglos.size())) return nullptr;
    return iglos[static_cast<size_t>(currentLevel)].Get();
}

void Iglo::CheckCurrentLevelIglo() {
    IgloBuildScript* from = shownLevel_.Get();
    IgloBuildScript* to = CurrentLevel();
    // A visit in progress moves with the switch (its delay, melting and fire), so the group inside
    // is still released and paid; hiding the old level alone would drop its pending delay.
    IgloBuildScript::Service visit;
    const bool carry = from && to && from != to && from->gameObject()->activeInHierarchy();
    if (carry) visit = from->TakeService();
    for (auto& level : iglos)
        if (level && level.Get() != to) level->gameObject()->SetActive(false);
    if (to) {
        to->gameObject()->SetActive(true);
        to->LevelStart();
        if (carry) to->ResumeService(visit);
    }
    shownLevel_ = to;
    if (igloAiManager) igloAiManager->UpdateLevelDefaults();
}

void Iglo::SetCurrentLevel(int level, bool buy) {
    currentLevel = level;
    MarkDirty();
    CheckCurrentLevelIglo();
    if (buy)
        if (IgloBuildScript* shown = CurrentLevel()) shown->PlayIgloRevealBuild();
}

void Iglo::CheckUnlocker(bool isOnStart) {
    if (remainingCost > 0) return;
    if (_unlocker) _unlocker->CloseUnlocker(isOnStart);
    MarkDirty();
}

void Iglo::SpendMoney(int amount) {
    remainingCost -= amount;
    MarkDirty();
    if (remainingCost > 0) return;
    CheckUnlocker(false);
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
    if (IgloBuildScript* shown = CurrentLevel()) shown->PlayIgloRevealBuild();
}

void Iglo::OnBuy() {
    currentState = E_IgloStates::InService;
    OnStateInService();
}

bool Iglo::CanIgloTakeCubesFromDepot() const {
    return currentState == E_IgloStates::Building || currentState == E_IgloStates::InService ||
           currentState == E_IgloStates::Melted;
}

void Iglo::IgniteFire() {
    if (fireRoot) fireRoot->SetActive(true);
}

void Iglo::ExtinguishFire() {
    if (fireRoot) fireRoot->SetActive(false);
}

bool Iglo::IsFireIgnited() const { return fireRoot && fireRoot->activeSelf(); }

void Iglo::MarkDirty() {
    if (IgloManager* registry = parentManager.Get()) registry->MarkDirty(this);
}
