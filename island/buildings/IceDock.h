// An ice dock: sold by its unlock zone, in service at once when bought; its fishing gear shows
// while it serves. The dock registry restores the saved fields, then calls Initialize.
#pragma once
#include "island/buildings/PaidBuilding.h"

class IceDockManager;
class IceDockBuildScript;
class IceDockAiManager;

class IceDock : public PaidBuilding {
public:
    eng::Ref<IceDockManager> parentManager;
    eng::Ref<IceDockBuildScript> iceDockBuildScript;
    eng::Ref<IceDockAiManager> iceDockAiManager;
    int IceDockOpenCost = 0;
    // Optional: the dock's body and its fishing gear.
    eng::Ref<eng::GameObject> iceDockMesh;
    eng::Ref<eng::GameObject> oltaRoot;

    Visitors VisitorsInside() const override;
    const char* Kind() const override { return "dock"; }

    template <class F> static void Reflect(F& f) {
        f.Required("parentManager", &IceDock::parentManager);
        f("thisObjectOpener", &IceDock::thisObjectOpener);
        f.Required("iceDockBuildScript", &IceDock::iceDockBuildScript);
        f.Required("iceDockAiManager", &IceDock::iceDockAiManager);
        f.Required("moneyDepotRef", &IceDock::moneyDepotRef);
        f.Required("_unlocker", &IceDock::_unlocker);
        f.Required("buildingAdder", &IceDock::buildingAdder);
        f("IceDockOpenCost", &IceDock::IceDockOpenCost);
        f("remainingCost", &IceDock::remainingCost);
        f("currentState", &IceDock::currentState);
        f("iceDockMesh", &IceDock::iceDockMesh);
        f("oltaRoot", &IceDock::oltaRoot);
        f("ID", &IceDock::ID);
        f("savedMoneyAmountOnMoneyDepot", &IceDock::savedMoneyAmountOnMoneyDepot);
        f.Method("OnBuy", &IceDock::OnBuy);
    }

protected:
    int Price() const override { return IceDockOpenCost; }
    void ShowState(E_BuildingStates state) override;
    void QuitVisitors() override;
    void MarkDirty() override;
};
