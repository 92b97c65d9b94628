#include "island/buildings/IceDock.h"

#include "engine/Reflect.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/IceDockAiManager.h"
#include "island/money/MoneyDepot.h"
#include "island/save/IceDockManager.h"

void IceDock::TakeCostOnce() {
    if (costTaken_) return;
    costTaken_ = true;
    remainingCost = IceDockOpenCost;
}

void IceDock::Awake() { TakeCostOnce(); }

void IceDock::Initialize() {
    costTaken_ = true;
    if (IceDockOpenCost <= 0) remainingCost = 0;
    const bool bought = remainingCost <= 0;
    // A bought dock always serves (see PenguinRock::Initialize).
    if (bought && currentState != E_IceDockStates::InService) {
        currentState = E_IceDockStates::InService;
        if (IceDockManager* registry = parentManager.Get()) registry->MarkDirty(this);
    }
    if (_unlocker) _unlocker->UpdateBuyFillBar();
    if (MoneyDepot* depot = moneyDepotRef.Get()) depot->RestoreMoney(savedMoneyAmountOnMoneyDepot);
    EnterState(currentState, true);
    if (bought) CheckUnlocker(true);
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
}

void IceDock::ChangeState(E_IceDockStates newState) { EnterState(newState, false); }

void IceDock::EnterState(E_IceDockStates state, bool restoring) {
    currentState = state;
    switch (state) {
        case E_IceDockStates::UnBuildable: OnStateUnBuildable(); break;
        case E_IceDockStates::Building: OnStateBuilding(); break;
        case E_IceDockStates::InService: OnStateInService(); break;
        case E_IceDockStates::Melted:
            if (oltaRoot) oltaRoot->SetActive(false);
            // Paid once, when it happens: a restored count already holds the notes.
            if (restoring) break;
            if (iceDockAiManager) iceDockAiManager->ForceQuitallCustomers();
            if (MoneyDepot* depot = moneyDepotRef.Get()) depot->SpawnMultipleMoney(kMeltedNotes);
            break;
    }
}

void IceDock::OnStateUnBuildable() {
    if (iceDockMesh) iceDockMesh->SetActive(false);
    if (oltaRoot) oltaRoot->SetActive(false);
}

void IceDock::OnStateBuilding() {
    if (iceDockMesh) iceDockMesh->SetActive(true);
    if (oltaRoot) oltaRoot->SetActive(false);
}

void IceDock::OnStateInService() {
    if (iceDockMesh) iceDockMesh->SetActive(true);
    if (oltaRoot) oltaRoot->SetActive(true);
    if (CustomerManager* customers = CustomerManager::instance.Get()) customers->AddBuildingToList(buildingAdder.Get());
}

void IceDock::OnStateMelted() { EnterState(E_IceDockStates::Melted, false); }

void IceDock::CheckUnlocker(bool isOnStart) {
    if (remainingCost <= 0 && _unlocker) _unlocker->CloseUnlocker(isOnStart);
}

void IceDock::SpendMoney(int amount) {
    remainingCost -= amount;
    if (remainingCost <= 0) {
        CheckUnlocker(false);
        if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
    }
    // After the purchase's changes: the record holds the bought state.
    if (IceDockManager* registry = parentManager.Get()) registry->MarkDirty(this);
}

void IceDock::OnBuy() {
    currentState = E_IceDockStates::InService;
    OnStateInService();
}

bool IceDock::CanTakeCubesFromDepot() const {
    return currentState == E_IceDockStates::Building || currentState == E_IceDockStates::InService ||
           currentState == E_IceDockStates::Melted;
}
