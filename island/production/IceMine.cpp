/*
 * Keeps a mine's workers, levels and upgrade prices in step. Upgrades and price steps change a
 * number and mark the mine dirty with its registry; an upgrade then ends in CheckWorker, which
 * sets the workers cutting if the depot has room. CheckWorker never stops them: that is left to
 * StopMininAnim, called when a new cube fills the depot.
 */
#include "island/production/IceMine.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/World.h"
#include "island/production/IceMineCollectableSpawner.h"
#include "island/production/IceMineDepot.h"
#include "island/production/WorkerAnimatorController.h"
#include "island/save/IceMineManager.h"
#include "island/upgrades/UpgradeManagerIndividual.h"

namespace {
// An empty list costs 0; it must return before the clamp, whose upper bound would be -1.
int EntryAt(const std::vector<int>& list, int index) {
    if (list.empty()) return 0;
    return list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}
// The index of the next price, held at the last entry so the last price repeats.
int RaisedIndex(int index, const std::vector<int>& list) {
    // With three prices, index 1 becomes 2 and 2 stays 2; an empty list gives min(1, -1), raised
    // to 0.
    return std::max(0, std::min(index + 1, static_cast<int>(list.size()) - 1));
}
}  // namespace

void IceMine::MarkDirty() { parentManager->MarkDirty(this); }

// The restored speed level reaches every worker before any of them works; a worker only reads it by
// itself when it first comes up, which may have happened before the restore.
void IceMine::SettleState(bool) {
    for (auto& w : minerAnimators)
        if (w) w->UpdateSpeed();
}

// The workers start before the cubes are laid out, because a cube that fills the depot stops them
// again; the other way round, a full depot would have its workers cutting. Laying out leaves
// savedIceCubeCount alone, so the loop bound holds.
void IceMine::EnterRestoredState(bool bought) {
    if (bought) {
        currentState = E_IceMineStates::working;
        StartMiningAnim();
    }
    if (iceCubeSpawner)
        for (int i = 0; i < savedIceCubeCount; i++) iceCubeSpawner->SpawnSavedCollectables();
}

void IceMine::AfterRestore() {
    if (upgradeManager) upgradeManager->Init();
}

void IceMine::AfterReveal() {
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

void IceMine::RevealWorker() {
    // Speed level 2 with four workers shows the first two; level 6 shows all four. Nothing here
    // hides a worker again.
    const int shown = std::min(speedLevel, static_cast<int>(minerAnimators.size()));
    for (int i = 0; i < shown; i++)
        if (auto* w = minerAnimators[static_cast<size_t>(i)].Get()) w->gameObject()->SetActive(true);
}

void IceMine::CheckWorker() {
    if (!iceDepot->GetIfStorageIsFull()) StartMiningAnim();
}

void IceMine::OnBuy() {
    currentState = E_IceMineStates::working;
    StartMiningAnim();
}

void IceMine::SpawnEffect(eng::GameObject& effect, eng::Transform& at, float up) {
    eng::GameObject* go =
        eng::Instantiate(effect, at.position() + eng::Vec3(0, up, 0), effect.transform()->rotation(), &at);
    // The template waits hidden in the scene; the copy plays.
    go->SetActive(true);
}

void IceMine::UpgradeSpeedLevel() {
    speedLevel++;
    RevealWorker();
    for (auto& w : minerAnimators)
        if (w) SpawnEffect(*particleLevel, *w->transform(), 1);
    MarkDirty();
    for (auto& w : minerAnimators)
        if (w) w->UpdateSpeed();
    CheckWorker();
}

void IceMine::UpgradeStorageLevel() {
    // Each level adds three places, so a depot that was just full has room again and CheckWorker
    // restarts the workers.
    storageLevel++;
    SpawnEffect(*particleBlast, *transform(), 0.1f);
    MarkDirty();
    CheckWorker();
}

void IceMine::IncreaseSpeedCostIndex() {
    speedCostIndex = RaisedIndex(speedCostIndex, speedCosts);
    MarkDirty();
}

void IceMine::IncreaseStorageCostIndex() {
    storageCostIndex = RaisedIndex(storageCostIndex, storageCosts);
    MarkDirty();
}

int IceMine::NextSpeedCost() const { return EntryAt(speedCosts, speedCostIndex); }
int IceMine::NextStorageCost() const { return EntryAt(storageCosts, storageCostIndex); }
