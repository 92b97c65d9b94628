// A penguin rock: sold by its unlock zone, in service at once when bought; a troop of penguins
// poses on it for the visitors' photographs. The rock registry restores the saved fields, then
// calls Initialize.
#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "island/buildings/IUnlocker.h"
#include "island/save/BuildingStates.h"

class PenguinRockManager;
class ObjectOpener;
class PenguinRockPenguinManager;
class PenguinRocksBuilder;
class PenguinRockAiManager;
class MoneyDepot;
class Unlocker;
class BuildingAdderToCustomerManager;

class PenguinRock : public eng::Component, public IUnlocker {
public:
    eng::Ref<PenguinRockManager> parentManager;
    eng::Ref<ObjectOpener> thisObjectOpener;
    eng::Ref<PenguinRockPenguinManager> penguinManager;
    eng::Ref<PenguinRocksBuilder> penguinRocksBuilder;
    eng::Ref<PenguinRockAiManager> penguinRockAiManager;
    eng::Ref<MoneyDepot> moneyDepotRef;
    eng::Ref<Unlocker> _unlocker;
    eng::Ref<BuildingAdderToCustomerManager> buildingAdder;
    int penguinRockOpenCost = 0;
    int remainingCost = 0;
    eng::Ref<eng::Transform> penguinHoldPoint;
    eng::Vec3 penguinHoldPointDefault{0};
    E_BuildingStates currentState = E_BuildingStates::UnBuildable;
    eng::Ref<eng::GameObject> penguinRockMesh;
    std::string ID;
    int savedMoneyAmountOnMoneyDepot = 0;

    // Notes a rock drops into its depot when it melts.
    static constexpr int kMeltedNotes = 5;

    void Initialize();
    void ChangeState(E_BuildingStates newState);
    void OnStateUnBuildable();
    void OnStateBuilding();
    void OnStateInService();
    void OnStateMelted();
    void CheckUnlocker(bool isOnStart);

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return penguinRockOpenCost; }
    void SpendMoney(int amount) override;
    void OnBuy() override;

    bool CanTakeCubesFromDepot() const;

    void Awake() override;
    void Start() override;

    template <class F> static void Reflect(F& f) {
        f("parentManager", &PenguinRock::parentManager);
        f("thisObjectOpener", &PenguinRock::thisObjectOpener);
        f("penguinManager", &PenguinRock::penguinManager);
        f("penguinRocksBuilder", &PenguinRock::penguinRocksBuilder);
        f("penguinRockAiManager", &PenguinRock::penguinRockAiManager);
        f("moneyDepotRef", &PenguinRock::moneyDepotRef);
        f("_unlocker", &PenguinRock::_unlocker);
        f("buildingAdder", &PenguinRock::buildingAdder);
        f("penguinRockOpenCost", &PenguinRock::penguinRockOpenCost);
        f("remainingCost", &PenguinRock::remainingCost);
        f("penguinHoldPoint", &PenguinRock::penguinHoldPoint);
        f("currentState", &PenguinRock::currentState);
        f("penguinRockMesh", &PenguinRock::penguinRockMesh);
        f("ID", &PenguinRock::ID);
        f("savedMoneyAmountOnMoneyDepot", &PenguinRock::savedMoneyAmountOnMoneyDepot);
        f.Method("OnBuy", &PenguinRock::OnBuy);
    }

private:
    void EnterState(E_BuildingStates state, bool restoring);
    void ShowTroop(bool show);
    void NoteHoldPointDefault();
    bool holdPointNoted_ = false;
};
