#include "island/production/IceMine.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/World.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"
#include "island/production/IceMineCollectableSpawner.h"
#include "island/production/IceMineDepot.h"
#include "island/production/WorkerAnimatorController.h"
#include "island/save/IceMineManager.h"
#include "island/upgrades/UpgradeManagerIndividual.h"

namespace {
int EntryAt(const std::vector<int>& list, int index) {
    if (list.empty()) return 0;
    return list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}
// The index of the next price, held at the last entry so the last price repeats.
int RaisedIndex(int index, const std::vector<int>& list) {
    return std::max(0, std::min(index + 1, static_cast<int>(list.size()) - 1));
}
}  // namespace

void IceMine::TakeCostOnce() {
    if (costTaken_) return;
    costTaken_ = true;
    remainingCost = cost;
}

void IceMine::Awake() { TakeCostOnce(); }

void IceMine::Save() {
    if (IceMineManager* registry = parentManager.Get()) registry->MarkDirty(this);
}

void IceMine::Initialize() {
    costTaken_ = true;
    // Nothing to pay is paid: a free mine works from the start (and its record says so).
    if (cost <= 0 && remainingCost > 0) {
        remainingCost = 0;
        Save();
    }
    // The restored speed level reaches every worker before any of them works; a worker only
    // reads it by itself when it first comes up, which may have happened before the restore.
    for (auto& w : minerAnimators)
        if (w) w->UpdateSpeed();
    if (_unlocker) _unlocker->UpdateBuyFillBar();
    if (remainingCost <= 0) {
        currentState = E_IceMineStates::working;
        StartMiningAnim();
    }
    if (iceCubeSpawner)
        for (int i = 0; i < savedIceCubeCount; i++) iceCubeSpawner->SpawnSavedCollectables();
    if (currentMoney <= 0) CheckUnlocker(true);
    if (upgradeManager) upgradeManager->Init();
    if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
    RevealWorker();
    CheckWorker();
}

void IceMine::ChangeState(E_IceMineStates newState) {
    currentState = newState;
    if (newState == E_IceMineStates::working)
        OnStateWorking();
    else
        OnStateBuyPhase();
}

void IceMine::StartMiningAnim() {
    for (auto& w : minerAnimators)
        if (w) w->ChangeMovementState(1);
}

void IceMine::StopMininAnim() {
    for (auto& w : minerAnimators)
        if (w) w->ChangeMovementState(0);
}

void IceMine::CheckUnlocker(bool isOnStart) {
    if (remainingCost <= 0 && _unlocker) _unlocker->CloseUnlocker(isOnStart);
}

void IceMine::RevealWorker() {
    const int shown = std::min(speedLevel, static_cast<int>(minerAnimators.size()));
    for (int i = 0; i < shown; i++)
        if (auto* w = minerAnimators[static_cast<size_t>(i)].Get()) w->gameObject()->SetActive(true);
}

void IceMine::CheckWorker() {
    if (iceDepot && !iceDepot->GetIfStorageIsFull()) StartMiningAnim();
}

// The payment and the wallet's matching change are made in the same frame, whose end writes both in
// one file: a restart mid-purchase neither loses nor duplicates money.
void IceMine::SpendMoney(int amount) {
    remainingCost -= amount;
    if (remainingCost <= 0) {
        CheckUnlocker(false);
        if (thisObjectOpener) thisObjectOpener->CheckOpener(remainingCost);
    }
    // After the purchase's changes: the record holds the bought mine.
    Save();
}

void IceMine::OnBuy() {
    currentState = E_IceMineStates::working;
    StartMiningAnim();
}

void IceMine::SpawnEffect(eng::GameObject* effect, eng::Transform* at, float up) {
    if (!effect || !at) return;
    eng::GameObject* go =
        eng::Instantiate(*effect, at->position() + eng::Vec3(0, up, 0), effect->transform()->rotation(), at);
    // The template waits hidden in the scene; the copy plays.
    go->SetActive(true);
}

void IceMine::UpgradeSpeedLevel() {
    speedLevel++;
    RevealWorker();
    for (auto& w : minerAnimators)
        if (w) SpawnEffect(particleLevel.Get(), w->transform(), 1);
    Save();
    for (auto& w : minerAnimators)
        if (w) w->UpdateSpeed();
    CheckWorker();
}

void IceMine::UpgradeStorageLevel() {
    storageLevel++;
    SpawnEffect(particleBlast.Get(), transform(), 0.1f);
    Save();
    CheckWorker();
}

void IceMine::IncreaseSpeedCostIndex() {
    speedCostIndex = RaisedIndex(speedCostIndex, speedCosts);
    Save();
}

void IceMine::IncreaseStorageCostIndex() {
    storageCostIndex = RaisedIndex(storageCostIndex, storageCosts);
    Save();
}

int IceMine::NextSpeedCost() const { return EntryAt(speedCosts, speedCostIndex); }
int IceMine::NextStorageCost() const { return EntryAt(storageCosts, storageCostIndex); }
