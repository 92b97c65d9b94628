#include "island/buildings/PenguinRock.h"

#include "engine/Reflect.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/money/MoneyDepot.h"
#include "island/save/PenguinRockManager.h"

void PenguinRock::Awake() { NoteHoldPointDefault(); }

void PenguinRock::Start() { NoteHoldPointDefault(); }

// Noted before the first state entry, which may come from the registry before this rock's Start.
void PenguinRock::NoteHoldPointDefault() {
    if (holdPointNoted_ || !penguinHoldPoint) return;
    penguinHoldPointDefault = penguinHoldPoint->localPosition;
    holdPointNoted_ = true;
}

void PenguinRock::Initialize() {
    NoteHoldPointDefault();
    // Nothing to pay is paid: a free rock the scene left unbuilt serves from the start.
    if (penguinRockOpenCost <= 0) remainingCost = 0;
    // A bought rock always serves: Building and Melted only come back from an older record, and the
    // structure starts full, so no landing cube would ever bring it back.
    const bool bought = remainingCost <= 0;
    if (bought && currentState != E_BuildingStates::InService) {
        currentState = E_BuildingStates::InService;
        if (PenguinRockManager* registry = parentManager.Get()) registry->MarkDirty(this);
    }
    // What was paid so far shows in the zone's bar after a restart mid-purchase.
    if (!bought && _unlocker) _unlocker->UpdateBuyFillBar();
    EnterState(currentState, true);
    // The record already counts these notes: laid out without a drop each.
    if (MoneyDepot* depot = moneyDepotRef.Get()) depot->RestoreMoney(savedMoneyAmountOnMoneyDepot);
    CheckUnlocker(true);
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
}

void PenguinRock::ChangeState(E_BuildingStates newState) { EnterState(newState, false); }

void PenguinRock::EnterState(E_BuildingStates state, bool restoring) {
    currentState = state;
    switch (state) {
        case E_BuildingStates::UnBuildable: OnStateUnBuildable(); break;
        case E_BuildingStates::Building: OnStateBuilding(); break;
        case E_BuildingStates::InService: OnStateInService(); break;
        case E_BuildingStates::Melted:
            if (penguinManager) penguinManager->HidePenguins();
            // The melt pays once, when it happens (its release's 4 and the melt's 5); a restored
            // count already holds them, and nobody is inside at start-up.
            if (restoring) break;
            if (penguinRockAiManager) penguinRockAiManager->ForceQuitallCustomers();
            if (MoneyDepot* depot = moneyDepotRef.Get()) depot->SpawnMultipleMoney(kMeltedNotes);
            break;
    }
}

// A rock not bought yet has no penguins to show: they would stand on the empty ground.
void PenguinRock::ShowTroop(bool show) {
    if (penguinManager) penguinManager->gameObject()->SetActive(show);
}

void PenguinRock::OnStateUnBuildable() {
    if (penguinRockMesh) penguinRockMesh->SetActive(false);
    ShowTroop(false);
}

void PenguinRock::OnStateBuilding() {
    if (penguinRockMesh) penguinRockMesh->SetActive(true);
    ShowTroop(true);
}

void PenguinRock::OnStateInService() {
    NoteHoldPointDefault();
    if (penguinRockMesh) penguinRockMesh->SetActive(true);
    if (penguinHoldPoint) penguinHoldPoint->localPosition = penguinHoldPointDefault;
    ShowTroop(true);
    if (penguinManager) penguinManager->AppearPenguins();
    if (CustomerManager* customers = CustomerManager::instance.Get()) customers->AddBuildingToList(buildingAdder.Get());
}

void PenguinRock::OnStateMelted() { EnterState(E_BuildingStates::Melted, false); }

void PenguinRock::CheckUnlocker(bool isOnStart) {
    if (remainingCost <= 0 && _unlocker) _unlocker->CloseUnlocker(isOnStart);
}

void PenguinRock::SpendMoney(int amount) {
    remainingCost -= amount;
    if (remainingCost <= 0) {
        CheckUnlocker(false);
        if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
    }
    // After the purchase's changes: the record holds the bought state.
    if (PenguinRockManager* registry = parentManager.Get()) registry->MarkDirty(this);
}

void PenguinRock::OnBuy() {
    currentState = E_BuildingStates::InService;
    OnStateInService();
}

bool PenguinRock::CanTakeCubesFromDepot() const {
    return currentState == E_BuildingStates::Building || currentState == E_BuildingStates::InService ||
           currentState == E_BuildingStates::Melted;
}
