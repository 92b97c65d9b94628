// An ice mine: bought through its unlock zone like every purchase (Purchasable), then its shown
// workers cut cubes into its depot. Its own: the speed level decides how many workers are shown and
// how fast they cut, the storage level how many cubes the depot holds, and neither state is a
// building's (no visitors, no melt, no notes: it is not saved, it follows from the remaining cost).
// The mine registry restores the saved levels, then calls Initialize.
#pragma once
#include <string>
#include <vector>

#include "island/buildings/Purchasable.h"
#include "island/save/BuildingStates.h"

class IceMineManager;
class UpgradeManagerIndividual;
class IceMineCollectableSpawner;
class IceMineDepot;
class WorkerAnimatorController;

class IceMine : public Purchasable {
public:
    eng::Ref<IceMineManager> parentManager;
    // _unlocker is optional for a mine: one the scene does not sell yet has no zone.
    E_IceMineStates currentState = E_IceMineStates::buyPhase;
    // Optional: a mine without a station keeps the levels it has.
    eng::Ref<UpgradeManagerIndividual> upgradeManager;
    int cost = 0;
    // Optional: a mine without a spawner lays out no saved cubes (its workers cut none either).
    eng::Ref<IceMineCollectableSpawner> iceCubeSpawner;
    eng::Ref<IceMineDepot> iceDepot;
    // Only ever 0: above it, a bought mine's zone stays open at start-up.
    int currentMoney = 0;
    // Optional: a mine may have no workers on show.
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

    void ChangeState(E_IceMineStates newState);
    void OnStateBuyPhase() {}
    void OnStateWorking() { StartMiningAnim(); }

    void StartMiningAnim();
    void StopMininAnim();
    void RevealWorker();
    void CheckWorker();

    void OnBuy() override;

    void SetSavedIceCubeCount(int amount) { savedIceCubeCount = amount; }

    void UpgradeSpeedLevel();
    void UpgradeStorageLevel();
    void IncreaseSpeedCostIndex();
    void IncreaseStorageCostIndex();

    // The next upgrade's price: the cost list's entry at its index (held inside the list).
    int NextSpeedCost() const;
    int NextStorageCost() const;

    const char* Kind() const override { return "mine"; }

    template <class F> static void Reflect(F& f) {
        f.Required("parentManager", &IceMine::parentManager);
        f("thisObjectOpener", &IceMine::thisObjectOpener);
        f("currentState", &IceMine::currentState);
        f("ID", &IceMine::ID);
        f("_unlocker", &IceMine::_unlocker);
        f("upgradeManager", &IceMine::upgradeManager);
        f("cost", &IceMine::cost);
        f("remainingCost", &IceMine::remainingCost);
        f("iceCubeSpawner", &IceMine::iceCubeSpawner);
        f.Required("iceDepot", &IceMine::iceDepot);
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
        f.Required("particleBlast", &IceMine::particleBlast);
        f.Required("particleLevel", &IceMine::particleLevel);
        f.Method("StartMiningAnim", &IceMine::StartMiningAnim);
        f.Method("StopMininAnim", &IceMine::StopMininAnim);
        f.Method("RevealWorker", &IceMine::RevealWorker);
        f.Method("CheckWorker", &IceMine::CheckWorker);
        f.Method("OnBuy", &IceMine::OnBuy);
    }

protected:
    int Price() const override { return cost; }
    void MarkDirty() override;
    void SettleState(bool bought) override;
    void EnterRestoredState(bool bought) override;
    void AfterRestore() override;
    void AfterReveal() override;
    bool KeepsZoneOpenAtStart() const override { return currentMoney > 0; }

private:
    void SpawnEffect(eng::GameObject& effect, eng::Transform& at, float up);
};
