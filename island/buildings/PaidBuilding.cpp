#include "island/buildings/PaidBuilding.h"

#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/CustomerManager.h"
#include "island/money/MoneyDepot.h"

void PaidBuilding::TakeCostOnce() {
    if (costTaken_) return;
    costTaken_ = true;
    remainingCost = Price();
}

void PaidBuilding::Initialize() {
    costTaken_ = true;
    BeforeRestore();
    // Nothing to pay is paid: a free building serves from the start (a payment past the price stays
    // as it was, below 0).
    if (Price() <= 0 && remainingCost > 0) remainingCost = 0;
    // A bought building always comes back in service: Building and Melted only come back from an
    // older record, and its structure starts full, takes no cube and so never passes the landing
    // check that would bring it back.
    const bool bought = remainingCost <= 0;
    if (bought && currentState != E_BuildingStates::InService) {
        currentState = E_BuildingStates::InService;
        MarkDirty();
    }
    // What was paid so far shows in the zone's bar after a restart mid-purchase (a bought building's
    // zone closes right after, full).
    _unlocker->UpdateBuyFillBar();
    EnterState(currentState, true);
    // The record already counts these notes: laid out without a drop each.
    moneyDepotRef->RestoreMoney(savedMoneyAmountOnMoneyDepot);
    if (bought) CheckUnlocker(true);
    AfterRestore();
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
}

void PaidBuilding::ChangeState(E_BuildingStates newState) {
    EnterState(newState, false);
    MarkDirty();
}

void PaidBuilding::EnterState(E_BuildingStates state, bool restoring) {
    currentState = state;
    switch (state) {
        case E_BuildingStates::UnBuildable: OnStateUnBuildable(); break;
        case E_BuildingStates::Building: OnStateBuilding(); break;
        case E_BuildingStates::InService: OnStateInService(); break;
        case E_BuildingStates::Melted:
            // The melt pays once, when it happens: a restored count already holds its notes, and
            // nobody is inside at start-up.
            if (restoring)
                ShowState(E_BuildingStates::Melted);
            else
                OnStateMelted();
            break;
    }
}

void PaidBuilding::OnStateUnBuildable() { ShowState(E_BuildingStates::UnBuildable); }

void PaidBuilding::OnStateBuilding() { ShowState(E_BuildingStates::Building); }

void PaidBuilding::OnStateInService() {
    ShowState(E_BuildingStates::InService);
    if (CustomerManager* customers = CustomerManager::instance.Get()) customers->AddBuildingToList(buildingAdder.Get());
}

void PaidBuilding::OnStateMelted() {
    ShowState(E_BuildingStates::Melted);
    QuitVisitors();
    moneyDepotRef->SpawnMultipleMoney(kMeltedNotes);
}

void PaidBuilding::CheckUnlocker(bool isOnStart) {
    if (remainingCost > 0) return;
    _unlocker->CloseUnlocker(isOnStart);
    MarkDirty();
}

// The payment and the wallet's matching change are made in the same frame, whose end writes both
// in one file: a restart mid-purchase neither loses nor duplicates money.
void PaidBuilding::SpendMoney(int amount) {
    remainingCost -= amount;
    if (remainingCost <= 0) {
        CheckUnlocker(false);
        if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
        OnPaidOff();
    }
    // After the purchase's changes: the record holds the bought state.
    MarkDirty();
}

void PaidBuilding::OnBuy() {
    currentState = E_BuildingStates::InService;
    OnStateInService();
    MarkDirty();
}

bool PaidBuilding::CanTakeCubesFromDepot() const { return currentState != E_BuildingStates::UnBuildable; }
