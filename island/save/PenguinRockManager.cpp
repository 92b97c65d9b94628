/*
 * Keeps the penguin rocks and their save records in step. Init gathers the rocks below this object
 * and hands them to BuildingRegistry with three functions: make a record, restore a rock from one,
 * copy a rock into one. Later changes pass through MarkDirty with the same copy function.
 */
#include "island/save/PenguinRockManager.h"

#include "engine/Reflect.h"
#include "island/buildings/PenguinRock.h"
#include "island/money/MoneyDepot.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"

namespace {
using Record = MainSaveLoad::PenguinRockReferences;

Record MakeRecord(const PenguinRock& r) {
    return Record(r.ID, r.remainingCost, r.savedMoneyAmountOnMoneyDepot, r.currentState);
}

// The note count goes into the rock's saved amount, not onto the depot. Copy later reads the depot
// itself, so the two directions use different sources.
void Restore(PenguinRock& r, const Record& rec) {
    r.remainingCost = rec.remainingCost;
    r.savedMoneyAmountOnMoneyDepot = rec.spawnedMoneyCount;
    r.currentState = rec.state;
}

// The count is what the depot still owes the player: lying, and flying but not yet paid.
void Copy(const PenguinRock& r, Record& rec) {
    rec.remainingCost = r.remainingCost;
    rec.spawnedMoneyCount = r.moneyDepotRef->NoteCount();
    rec.state = r.currentState;
}
}  // namespace

void PenguinRockManager::Init() {
    if (!MainSaveLoad::instance) return;
    // Emptied first, so a second Init does not list a rock twice.
    penguinRocks.clear();
    std::vector<PenguinRock*> rocks;
    for (PenguinRock* r : GetComponentsInChildren<PenguinRock>()) {
        penguinRocks.emplace_back(r);
        rocks.push_back(r);
    }
    BuildingRegistry::InitPaid<PenguinRock, Record>(rocks, MakeRecord, Restore,
                                                     Copy);
}

void PenguinRockManager::MarkDirty(PenguinRock* pr) {
    if (pr) BuildingRegistry::MarkDirty<PenguinRock, Record>(*pr, Copy);
}

void PenguinRockManager::SaveEverythingInHere() {
    for (auto& r : penguinRocks)
        if (PenguinRock* rock = r.Get()) MarkDirty(rock);
}

std::vector<Purchasable*> PenguinRockManager::Held() const {
    std::vector<Purchasable*> out;
    for (auto& b : penguinRocks)
        if (b) out.push_back(b.Get());
    return out;
}
