/*
 * Moves purchase progress, cube count and upgrade levels between the listed mines and their save
 * records. Init creates the absent records, restores each mine and initialises it; after that
 * MarkDirty copies a mine's current figures back and marks the save for the frame's write. Restore
 * and Copy must cover the same fields, or a figure would be lost between two sessions.
 */
#include "island/save/IceMineManager.h"

#include "engine/Reflect.h"
#include "island/production/IceMine.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"

namespace {
using Record = MainSaveLoad::IceMineReferences;

// A mine without a record starts unbought at level 1 with the scene's cost indices.
Record MakeRecord(const IceMine& m) {
    return Record(m.ID, m.remainingCost, 0, 1, m.speedCostIndex, 1, m.storageCostIndex);
}

void Restore(IceMine& m, const Record& r) {
    m.remainingCost = r.remainingCost;
    m.savedIceCubeCount = r.iceCubeCount;
    m.speedLevel = r.speedLevel;
    m.storageLevel = r.storageLevel;
    // The record's speedCost and storageCost hold cost indices, not prices.
    m.speedCostIndex = r.speedCost;
    m.storageCostIndex = r.storageCost;
}

void Copy(const IceMine& m, Record& r) {
    r.remainingCost = m.remainingCost;
    // Taken from the mine's own field, so that field has to be current before MarkDirty is called.
    r.iceCubeCount = m.savedIceCubeCount;
    r.speedLevel = m.speedLevel;
    r.speedCost = m.speedCostIndex;
    r.storageLevel = m.storageLevel;
    r.storageCost = m.storageCostIndex;
}
}  // namespace

void IceMineManager::Init() {
    MainSaveLoad* save = MainSaveLoad::instance.get();
    if (!save) return;
    std::vector<IceMine*> mines;
    for (auto& m : allMines)
        if (IceMine* mine = m.Get()) mines.push_back(mine);
    BuildingRegistry::InitPaid<IceMine, Record>(mines, MakeRecord, Restore, Copy);
}

void IceMineManager::MarkDirty(IceMine* iceMine) {
    if (iceMine) BuildingRegistry::MarkDirty<IceMine, Record>(*iceMine, Copy);
}

void IceMineManager::SaveEverythingInHere() {
    for (auto& m : allMines)
        if (IceMine* mine = m.Get()) MarkDirty(mine);
}

std::vector<Purchasable*> IceMineManager::Held() const {
    std::vector<Purchasable*> out;
    for (auto& b : allMines)
        if (b) out.push_back(b.Get());
    return out;
}
