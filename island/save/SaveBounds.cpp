/*
 * Clamps the loaded save to what the scene holds and pays out the notes that do not fit. Apply
 * goes through the player's two counters and then the four kinds of building, finds each
 * building's record by ID and gives it to one Bounder. The Bounder changes the record in place
 * while it gathers the messages and the number of notes cut. Records that no building matches stay
 * as they are.
 */
#include "island/save/SaveBounds.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "island/buildings/IceDock.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/PenguinRock.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyUiMovement.h"
#include "island/player/PlayerTrigger.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/FrameSave.h"
#include "island/save/IceDockManager.h"
#include "island/save/IceMineManager.h"
#include "island/save/IgloManager.h"
#include "island/save/MainSaveLoad.h"
#include "island/save/PenguinRockManager.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeManagerIndividual.h"

namespace {

struct Bounder {
    std::vector<std::string> notes;
    // Counted in notes, not money, and in 64 bits because several piles may each lose up to an
    // int32_t's worth.
    int64_t notesPaid = 0;

    void Bound(int32_t& v, int32_t low, int32_t high, const std::string& what) {
        // std::clamp needs low <= high, so a limit below low is lifted to low: with low 1 and a
        // scene maximum of 0 the value becomes 1.
        const int32_t bounded = std::clamp(v, low, std::max(low, high));
        if (bounded == v) return;
        notes.push_back(what + " " + std::to_string(v) + " -> " + std::to_string(bounded));
        v = bounded;
    }

    // The pile is laid out no higher than the depot's layers allow; the rest is paid at once.
    void Pile(int32_t& count, const MoneyDepot& depot, const std::string& what) {
        // Kept because Bound overwrites the count. With room for 120 notes, a count of 500 becomes
        // 120 and 380 are paid; a count of -5 becomes 0 and pays nothing.
        const int32_t before = count;
        Bound(count, 0, depot.MaxRestored(), what);
        if (before > count) {
            notesPaid += before - count;
            // The last message belongs to this pile: a count that went down means Bound has just
            // added one.
            notes.back() += " (" + std::to_string(before - count) + " notes paid into the wallet)";
        }
    }

    void Mine(const IceMine& m, MainSaveLoad::IceMineReferences& r) {
        const std::string at = "iceMineReferences " + m.ID + ".";
        // A mine without a station has no known maximum, so its two levels are left alone.
        if (const UpgradeManagerIndividual* station = m.upgradeManager.Get()) {
            Bound(r.speedLevel, 1, station->maxSpeed, at + "speedLevel");
            Bound(r.storageLevel, 1, station->maxStorage, at + "storageLevel");
        }
        // The cost fields are indices into the price lists: with 5 prices the highest one kept is
        // 4. An empty list has no last index, so the value is not touched.
        if (!m.speedCosts.empty())
            Bound(r.speedCost, 0, static_cast<int32_t>(m.speedCosts.size()) - 1, at + "speedCost");
        if (!m.storageCosts.empty())
            Bound(r.storageCost, 0, static_cast<int32_t>(m.storageCosts.size()) - 1, at + "storageCost");
        // Must follow the storage level's bound: the cube limit grows with that level, so an
        // unbounded level would let an enormous count through.
        Bound(r.iceCubeCount, 0, m.iceDepot->MaxIceCount + IceMineDepot::kCubesPerStorageLevel * r.storageLevel,
              at + "iceCubeCount");
    }

    void Counter(int32_t& level, const CounterScriptableObject& counter, const std::string& what) {
        Bound(level, 1, counter.maxValue, what);
    }
};

}  // namespace

void SaveBounds::Apply(IceIslandLevelManager& level) {
    MainSaveLoad* save = MainSaveLoad::instance.get();
    if (!save) return;
    Bounder b;
    b.Counter(save->speedUpgradeLevel, *level.playerT->speedScrObj, "speedUpgradeLevel");
    b.Counter(save->stackUpgradeLevel, *level.playerT->storageScrObj, "stackUpgradeLevel");
    if (IgloManager* m = level.igloM.Get())
        for (Iglo* i : m->GetComponentsInChildren<Iglo>())
            if (auto* r = BuildingRegistry::FindById(save->igloReferences, i->ID)) {
                const std::string at = "igloReferences " + i->ID + ".";
                // The level is an index into the igloo's models, so 3 models allow 0 to 2.
                if (!i->iglos.empty()) b.Bound(r->currentLevel, 0, static_cast<int32_t>(i->iglos.size()) - 1, at + "currentLevel");
                b.Pile(r->spawnedMoneyCount, *i->moneyDepotRef, at + "spawnedMoneyCount");
            }
    if (IceMineManager* m = level.iceM.Get())
        for (auto& ref : m->allMines)
            if (IceMine* mine = ref.Get())
                if (auto* r = BuildingRegistry::FindById(save->iceMineReferences, mine->ID)) b.Mine(*mine, *r);
    if (PenguinRockManager* m = level.penguinRockM.Get())
        for (PenguinRock* rock : m->GetComponentsInChildren<PenguinRock>())
            if (auto* r = BuildingRegistry::FindById(save->penguinRockReferences, rock->ID))
                b.Pile(r->spawnedMoneyCount, *rock->moneyDepotRef, "penguinRockReferences " + rock->ID + ".spawnedMoneyCount");
    if (IceDockManager* m = level.iceDockM.Get())
        for (auto& ref : m->iceDocks)
            if (IceDock* dock = ref.Get(); dock)
                if (auto* r = BuildingRegistry::FindById(save->iceDockReferences, dock->ID))
                b.Pile(r->spawnedMoneyCount, *dock->moneyDepotRef, "iceDockReferences " + dock->ID + ".spawnedMoneyCount");
    // Each cut pile also leaves a message, so no messages means there is nothing to pay either.
    if (b.notes.empty()) return;
    std::string line = std::string(MainSaveLoad::kFileName) + ": values past what the island holds, bounded:";
    for (size_t i = 0; i < b.notes.size(); ++i) line += (i ? "; " : " ") + b.notes[i];
    std::cerr << line << "\n";
    // The bound records and the money go out in the same write, so a kill never pays twice.
    const int64_t pay = std::min<int64_t>(b.notesPaid * MoneyUiMovement::kNoteValue, std::numeric_limits<int>::max());
    // The sum was made in 64 bits and capped at the largest int, so this cast cannot turn a huge
    // refund negative. At 6 per note, 380 notes give 2280.
    level.moneyManager->AddMoney(static_cast<int>(pay));
}
