/*
 * Links each listed dock to its save record through three functions handed to the shared registry
 * code: one makes a record, one restores a dock from it, one copies the dock back. Init has to
 * come first, because MarkDirty does nothing for a dock that has no record yet.
 */
#include "island/save/IceDockManager.h"

#include "engine/Reflect.h"
#include "island/buildings/IceDock.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"

namespace {
using Record = MainSaveLoad::IceDockReferences;

// The zero is the note count: a dock without a record starts with no saved notes.
Record MakeRecord(const IceDock& d) { return Record(d.ID, d.remainingCost, 0, d.currentState); }

void Restore(IceDock& d, const Record& rec) {
    d.remainingCost = rec.remainingCost;
    d.savedMoneyAmountOnMoneyDepot = rec.spawnedMoneyCount;
    d.currentState = rec.state;
}

// The live count, as for the rock: the start-up copy would go stale with the first note.
void Copy(const IceDock& d, Record& rec) {
    rec.remainingCost = d.remainingCost;
    rec.spawnedMoneyCount = d.moneyDepotRef->NoteCount();
    rec.state = d.currentState;
}
}  // namespace

void IceDockManager::Init() {
    // With no save loaded, the docks are neither restored nor initialised.
    if (!MainSaveLoad::instance) return;
    std::vector<IceDock*> docks;
    for (auto& d : iceDocks)
        if (IceDock* dock = d.Get()) docks.push_back(dock);
    BuildingRegistry::InitPaid<IceDock, Record>(docks, MakeRecord, Restore, Copy);
}

void IceDockManager::MarkDirty(IceDock* iceDock) {
    if (iceDock) BuildingRegistry::MarkDirty<IceDock, Record>(*iceDock, Copy);
}

void IceDockManager::SaveEverythingInHere() {
    for (auto& d : iceDocks)
        if (IceDock* dock = d.Get()) MarkDirty(dock);
}

std::vector<Purchasable*> IceDockManager::Held() const {
    std::vector<Purchasable*> out;
    for (auto& b : iceDocks)
        if (b) out.push_back(b.Get());
    return out;
}
