// A penguin rock: sold by its unlock zone, in service at once when bought; a troop of penguins
// poses on it for the visitors' photographs. The rock registry restores the saved fields, then
// calls Initialize.
#pragma once
#include "engine/Math.h"
#include "island/buildings/PaidBuilding.h"

class PenguinRockManager;
class PenguinRockPenguinManager;
class PenguinRocksBuilder;
class PenguinRockAiManager;

class PenguinRock : public PaidBuilding {
public:
    eng::Ref<PenguinRockManager> parentManager;
    eng::Ref<PenguinRockPenguinManager> penguinManager;
    eng::Ref<PenguinRocksBuilder> penguinRocksBuilder;
    eng::Ref<PenguinRockAiManager> penguinRockAiManager;
    int penguinRockOpenCost = 0;
    // Optional: where a visitor's photograph is taken from; the rock's body.
    eng::Ref<eng::Transform> penguinHoldPoint;
    eng::Vec3 penguinHoldPointDefault{0};
    eng::Ref<eng::GameObject> penguinRockMesh;

    void Awake() override;
    void Start() override;

    Visitors VisitorsInside() const override;
    const char* Kind() const override { return "rock"; }

    template <class F> static void Reflect(F& f) {
        f.Required("parentManager", &PenguinRock::parentManager);
        f("thisObjectOpener", &PenguinRock::thisObjectOpener);
        f.Required("penguinManager", &PenguinRock::penguinManager);
        f.Required("penguinRocksBuilder", &PenguinRock::penguinRocksBuilder);
        f.Required("penguinRockAiManager", &PenguinRock::penguinRockAiManager);
        f.Required("moneyDepotRef", &PenguinRock::moneyDepotRef);
        f.Required("_unlocker", &PenguinRock::_unlocker);
        f.Required("buildingAdder", &PenguinRock::buildingAdder);
        f("penguinRockOpenCost", &PenguinRock::penguinRockOpenCost);
        f("remainingCost", &PenguinRock::remainingCost);
        f("penguinHoldPoint", &PenguinRock::penguinHoldPoint);
        f("currentState", &PenguinRock::currentState);
        f("penguinRockMesh", &PenguinRock::penguinRockMesh);
        f("ID", &PenguinRock::ID);
        f("savedMoneyAmountOnMoneyDepot", &PenguinRock::savedMoneyAmountOnMoneyDepot);
        f.Method("OnBuy", &PenguinRock::OnBuy);
    }

protected:
    int Price() const override { return penguinRockOpenCost; }
    void ShowState(E_BuildingStates state) override;
    void QuitVisitors() override;
    void MarkDirty() override;
    void BeforeRestore() override { NoteHoldPointDefault(); }

private:
    void ShowTroop(bool show);
    void NoteHoldPointDefault();
    bool holdPointNoted_ = false;
};
