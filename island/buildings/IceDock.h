// An ice dock: sold by its unlock zone, in service at once when bought; its fishing gear shows
// while it serves. The dock registry restores the saved fields, then calls Initialize.
#pragma once
#include <string>

#include "engine/GameObject.h"
#include "island/buildings/IUnlocker.h"
#include "island/save/BuildingStates.h"

class IceDockManager;
class ObjectOpener;
class IceDockBuildScript;
class IceDockAiManager;
class MoneyDepot;
class Unlocker;
class BuildingAdderToCustomerManager;

class IceDock : public eng::Component, public IUnlocker {
public:
    eng::Ref<IceDockManager> parentManager;
    eng::Ref<ObjectOpener> thisObjectOpener;
    eng::Ref<IceDockBuildScript> iceDockBuildScript;
    eng::Ref<IceDockAiManager> iceDockAiManager;
    eng::Ref<MoneyDepot> moneyDepotRef;
    eng::Ref<Unlocker> _unlocker;
    eng::Ref<BuildingAdderToCustomerManager> buildingAdder;
    int IceDockOpenCost = 0;
    int remainingCost = 0;
    E_IceDockStates currentState = E_IceDockStates::UnBuildable;
    eng::Ref<eng::GameObject> iceDockMesh;
    eng::Ref<eng::GameObject> oltaRoot;
    std::string ID;
    int savedMoneyAmountOnMoneyDepot = 0;

    static constexpr int kMeltedNotes = 5;

    // The price becomes the amount still to pay, once (the registry may need it before Awake).
    void TakeCostOnce();
    void Initialize();
    void ChangeState(E_IceDockStates newState);
    void OnStateUnBuildable();
    void OnStateBuilding();
    void OnStateInService();
    void OnStateMelted();
    void CheckUnlocker(bool isOnStart);

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return IceDockOpenCost; }
    void SpendMoney(int amount) override;
    void OnBuy() override;

    bool CanTakeCubesFromDepot() const;

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f("parentManager", &IceDock::parentManager);
        f("thisObjectOpener", &IceDock::thisObjectOpener);
        f("iceDockBuildScript", &IceDock::iceDockBuildScript);
        f("iceDockAiManager", &IceDock::iceDockAiManager);
        f("moneyDepotRef", &IceDock::moneyDepotRef);
        f("_unlocker", &IceDock::_unlocker);
        f("buildingAdder", &IceDock::buildingAdder);
        f("IceDockOpenCost", &IceDock::IceDockOpenCost);
        f("remainingCost", &IceDock::remainingCost);
        f("currentState", &IceDock::currentState);
        f("iceDockMesh", &IceDock::iceDockMesh);
        f("oltaRoot", &IceDock::oltaRoot);
        f("ID", &IceDock::ID);
        f("savedMoneyAmountOnMoneyDepot", &IceDock::savedMoneyAmountOnMoneyDepot);
        f.Method("OnBuy", &IceDock::OnBuy);
    }

private:
    void EnterState(E_IceDockStates state, bool restoring);
    bool costTaken_ = false;
};
