/*
 * Collects the igloos below this object and ties each to its save record, from which Init restores
 * its cost, notes, state and level. Later changes go the other way through Copy, with the note
 * count read live from the depot. Init fills the list that the saving methods walk, so they have
 * nothing to refresh before it has run.
 */
#include "island/save/IgloManager.h"

#include "engine/Reflect.h"
#include "island/buildings/Iglo.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/money/MoneyDepot.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"

namespace {
using Record = MainSaveLoad::IgloReferences;

// The three zeros are level, note count and cube count, in the constructor's order.
Record MakeRecord(const Iglo& i) { return Record(i.ID, i.remainingCost, 0, 0, 0, i.currentState); }

void Restore(Iglo& i, const Record& r) {
    i.remainingCost = r.remainingCost;
    i.savedMoneyAmountOnMoneyDepot = r.spawnedMoneyCount;
    i.currentState = r.state;
    i.currentLevel = r.currentLevel;
}

// The notes the igloo still owes the player: in its pile, or on their way to the wallet.
int OwedNotes(const Iglo& i) { return i.moneyDepotRef->NoteCount(); }

// The record's iceCubeCount is not touched, so a loaded value is written back as it was.
void Copy(const Iglo& i, Record& r) {
    r.remainingCost = i.remainingCost;
    r.spawnedMoneyCount = OwedNotes(i);
    r.state = i.currentState;
    r.currentLevel = i.currentLevel;
}
}  // namespace

void IgloManager::Init() {
    if (!MainSaveLoad::instance) return;
    // Emptied first, so that running Init again does not list an igloo twice.
    allIglos.clear();
    std::vector<Iglo*> iglos;
    for (Iglo* i : GetComponentsInChildren<Iglo>()) {
        allIglos.emplace_back(i);
        iglos.push_back(i);
    }
    BuildingRegistry::InitPaid<Iglo, Record>(iglos, MakeRecord, Restore, Copy);
}

void IgloManager::MarkDirty(Iglo* iglo) {
    if (iglo) BuildingRegistry::MarkDirty<Iglo, Record>(*iglo, Copy);
}

void IgloManager::SaveEverythingInHere() {
    for (auto& i : allIglos)
        if (Iglo* iglo = i.Get()) MarkDirty(iglo);
}

std::vector<Purchasable*> IgloManager::Held() const {
    std::vector<Purchasable*> out;
    for (auto& b : allIglos)
        if (b) out.push_back(b.Get());
    return out;
}
