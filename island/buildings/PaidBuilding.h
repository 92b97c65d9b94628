// What every building an unlock zone sells has, the igloo, the penguin rock and the ice dock alike:
// its price and the amount still to pay, its state and each state's entry actions, the restore from
// its save record at start-up, the payments and the purchase, the zone's fill bar, and the depot its
// visitors' notes drop into. A kind adds its looks per state (ShowState), who its visitors are
// (QuitVisitors), its price field and its registry; what else differs is written where it lives.
#pragma once
#include <string>

#include "engine/GameObject.h"
#include "island/buildings/IUnlocker.h"
#include "island/save/BuildingStates.h"

class ObjectOpener;
class MoneyDepot;
class Unlocker;
class BuildingAdderToCustomerManager;

class PaidBuilding : public eng::Component, public IUnlocker {
public:
    // Optional: what the purchase reveals next.
    eng::Ref<ObjectOpener> thisObjectOpener;
    // Required (each kind declares its required references with f.Required: the load checks them).
    eng::Ref<MoneyDepot> moneyDepotRef;
    eng::Ref<Unlocker> _unlocker;
    eng::Ref<BuildingAdderToCustomerManager> buildingAdder;
    int remainingCost = 0;
    E_BuildingStates currentState = E_BuildingStates::UnBuildable;
    std::string ID;
    int savedMoneyAmountOnMoneyDepot = 0;

    // Notes a building drops into its depot when it melts.
    static constexpr int kMeltedNotes = 5;

    // The price becomes the amount still to pay, once: when the building comes up, or earlier if its
    // registry needs the figures first (a building placed hidden in the scene). A record overrides it.
    void TakeCostOnce();
    // Start-up, after the registry copied remainingCost, the note count and the state in.
    void Initialize();
    // Sets the state and runs its entry actions.
    void ChangeState(E_BuildingStates newState);
    void OnStateUnBuildable();
    void OnStateBuilding();
    void OnStateInService();
    // The melt in play: looks, visitors sent out, the melt's notes.
    void OnStateMelted();
    void CheckUnlocker(bool isOnStart);
    bool CanTakeCubesFromDepot() const;

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return Price(); }
    void SpendMoney(int amount) override;
    void OnBuy() override;

    void Awake() override { TakeCostOnce(); }

    // The kind's word in the purchase list and the report ("igloo", "rock", "dock").
    virtual const char* Kind() const = 0;

protected:
    virtual int Price() const = 0;
    // The looks of a state (meshes, gear, fire, bars); the shared part is done by the base.
    virtual void ShowState(E_BuildingStates state) = 0;
    virtual void QuitVisitors() = 0;
    // Its record is brought up to date and written at the frame's end.
    virtual void MarkDirty() = 0;
    // Start-up's first and last words: before anything is restored, and before the reveal link once
    // the state and the notes came back.
    virtual void BeforeRestore() {}
    virtual void AfterRestore() {}
    // The last payment, after the zone closed and the purchase came into service.
    virtual void OnPaidOff() {}

private:
    void EnterState(E_BuildingStates state, bool restoring);
    bool costTaken_ = false;
};
