// An ice mine: bought through its unlock zone, then its shown workers cut cubes into its depot.
// The speed level decides how many workers are shown and how fast they cut; the storage level how
// many cubes the depot holds. The mine registry restores the saved levels, then calls Initialize.
#pragma once
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "island/buildings/IUnlocker.h"
#include "island/save/BuildingStates.h"

class IceMineManager;
class ObjectOpener;
class Unlocker;
class UpgradeManagerIndividual;
class IceMineCollectableSpawner;
class IceMineDepot;
class WorkerAnimatorController;

class IceMine : public eng::Component, public IUnlocker {
public:
    eng::Ref<IceMineManager> parentManager;
    eng::Ref<ObjectOpener> thisObjectOpener;
    E_IceMineStates currentState = E_IceMineStates::buyPhase;
    std::string ID;
    eng::Ref<Unlocker> _unlocker;
    eng::Ref<UpgradeManagerIndividual> upgradeManager;
    int cost = 0;
    int remainingCost = 0;
    eng::Ref<IceMineCollectableSpawner> iceCubeSpawner;
    eng::Ref<IceMineDepot> iceDepot;
    // Only ever 0: the guard of the unlock-zone check in Initialize.
    int currentMoney = 0;
    std::vector<eng::Ref<WorkerAnimatorController>> minerAnimators;
    // Cubes lying in the depot; the depot keeps it current and saves it at every change.
    int savedIceCubeCount = 0;
    int speedLevel = 1;
    int storageLevel = 1;
    int speedCostIndex = 0;
    int storageCostIndex = 0;
    std::vector<int> speedCosts;
    std::vector<int> storageCosts;
    std::string speedSprite;
    std::string storageSprite;
    eng::Ref<eng::GameObject> particleBlast;
    eng::Ref<eng::GameObject> particleLevel;

    // Start-up, after the registry copied the saved fields in.
    void Initialize();

    void ChangeState(E_IceMineStates newState);
    void OnStateBuyPhase() {}
    void OnStateWorking() { StartMiningAnim(); }

    void StartMiningAnim();
    void StopMininAnim();
    void CheckUnlocker(bool isOnStart);
    void RevealWorker();
    void CheckWorker();

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return cost; }
    void SpendMoney(int amount) override;
    void OnBuy() override;

    void SetSavedIceCubeCount(int amount) { savedIceCubeCount = amount; }

    void UpgradeSpeedLevel();
    void UpgradeStorageLevel();
    void IncreaseSpeedCostIndex();
    void IncreaseStorageCostIndex();

    // The next upgrade's price: the cost list's entry at its index (held inside the list).
    int NextSpeedCost() const;
    int NextStorageCost() const;

    // remainingCost = cost, once: when the mine comes up, or earlier if the registry needs the
    // mine's figures before it has come up (a mine placed hidden in the scene).
    void TakeCostOnce();

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f("parentManager", &IceMine::parentManager);
        f("thisObjectOpener", &IceMine::thisObjectOpener);
        f("currentState", &IceMine::currentState);
        f("ID", &IceMine::ID);
        f("_unlocker", &IceMine::_unlocker);
        f("upgradeManager", &IceMine::upgradeManager);
        f("cost", &IceMine::cost);
        f("remainingCost", &IceMine::remainingCost);
        f("iceCubeSpawner", &IceMine::iceCubeSpawner);
        f("iceDepot", &IceMine::iceDepot);
        f("currentMoney", &IceMine::currentMoney);
        f("minerAnimators", &IceMine::minerAnimators);
        f("savedIceCubeCount", &IceMine::savedIceCubeCount);
        f("speedLevel", &IceMine::speedLevel);
        f("storageLevel", &IceMine::storageLevel);
        f("speedCostIndex", &IceMine::speedCostIndex);
        f("storageCostIndex", &IceMine::storageCostIndex);
        f("speedCosts", &IceMine::speedCosts);
        f("storageCosts", &IceMine::storageCosts);
        f("speedSprite", &IceMine::speedSprite);
        f("storageSprite", &IceMine::storageSprite);
        f("particleBlast", &IceMine::particleBlast);
        f("particleLevel", &IceMine::particleLevel);
        f.Method("StartMiningAnim", &IceMine::StartMiningAnim);
        f.Method("StopMininAnim", &IceMine::StopMininAnim);
        f.Method("RevealWorker", &IceMine::RevealWorker);
        f.Method("CheckWorker", &IceMine::CheckWorker);
        f.Method("OnBuy", &IceMine::OnBuy);
    }

private:
    void Save();
    void SpawnEffect(eng::GameObject* effect, eng::Transform* at, float up);
    bool costTaken_ = false;
};
