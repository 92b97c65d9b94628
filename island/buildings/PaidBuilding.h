// What every building visitors come to has, the igloo, the penguin rock and the ice dock alike, on
// top of what every purchase has (Purchasable: price, remaining cost, payments, zone, restore): its
// state and each state's entry actions, the purchase bringing it into service, and the depot its
// visitors' notes drop into. A kind adds its looks per state (ShowState), who its visitors are
// (QuitVisitors), its price field and its registry; what else differs is written where it lives.
#pragma once
#include "island/buildings/Purchasable.h"
#include "island/save/BuildingStates.h"

#include <vector>

class MoneyDepot;
class BuildingAdderToCustomerManager;
class CustomerController;
class SitPoint;

class PaidBuilding : public Purchasable {
public:
    // Required (each kind declares its required references with f.Required: the load checks them).
    eng::Ref<MoneyDepot> moneyDepotRef;
    eng::Ref<BuildingAdderToCustomerManager> buildingAdder;
    E_BuildingStates currentState = E_BuildingStates::UnBuildable;
    int savedMoneyAmountOnMoneyDepot = 0;

    // Notes a building drops into its depot when it melts.
    static constexpr int kMeltedNotes = 5;

    // Sets the state and runs its entry actions.
    void ChangeState(E_BuildingStates newState);
    void OnStateUnBuildable();
    void OnStateBuilding();
    void OnStateInService();
    // The melt in play: looks, visitors sent out, the melt's notes.
    void OnStateMelted();
    bool CanTakeCubesFromDepot() const;

    void OnBuy() override;

    // The visitors inside now and the seats they take, as the kind's visitor manager lists them.
    struct Visitors {
        const std::vector<eng::Ref<CustomerController>>& inside;
        const std::vector<eng::Ref<SitPoint>>& seats;
    };
    // A kind whose visitors are never inside (none, in a test's kind) lists nobody.
    virtual Visitors VisitorsInside() const;

protected:
    // The looks of a state (meshes, gear, fire, bars); the shared part is done by the base.
    virtual void ShowState(E_BuildingStates state) = 0;
    virtual void QuitVisitors() = 0;

    void SettleState(bool bought) override;
    void EnterRestoredState(bool bought) override;
    // The record is marked as the zone closes, at start-up too: the state and the notes were settled
    // just before. (A mine's record only changes with its payments and levels.)
    void OnZoneClosed() override { MarkDirty(); }

private:
    void EnterState(E_BuildingStates state, bool restoring);
};
