#include "island/buildings/PaidBuilding.h"

#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/SitPoint.h"
#include "island/money/MoneyDepot.h"

// A bought building always comes back in service: Building and Melted only come back from an older
// record, and its structure starts full, takes no cube and so never passes the landing check that
// would bring it back.
void PaidBuilding::SettleState(bool bought) {
    if (bought && currentState != E_BuildingStates::InService) {
        currentState = E_BuildingStates::InService;
        MarkDirty();
    }
}

void PaidBuilding::EnterRestoredState(bool) {
    EnterState(currentState, true);
    // The record already counts these notes: laid out without a drop each.
    moneyDepotRef->RestoreMoney(savedMoneyAmountOnMoneyDepot);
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

void PaidBuilding::OnBuy() {
    currentState = E_BuildingStates::InService;
    OnStateInService();
    MarkDirty();
}

bool PaidBuilding::CanTakeCubesFromDepot() const { return currentState != E_BuildingStates::UnBuildable; }

PaidBuilding::Visitors PaidBuilding::VisitorsInside() const {
    static const std::vector<eng::Ref<CustomerController>> nobody;
    static const std::vector<eng::Ref<SitPoint>> noSeats;
    return {nobody, noSeats};
}
