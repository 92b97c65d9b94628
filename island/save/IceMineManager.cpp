#include "island/save/IceMineManager.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "engine/Reflect.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "island/upgrades/UpgradeManagerIndividual.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<IceMineManager>("IceMineManager"), true);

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
    m.speedCostIndex = r.speedCost;
    m.storageCostIndex = r.storageCost;
}

void Bound(int32_t& v, int32_t low, int32_t high, const std::string& what, std::vector<std::string>& notes) {
    const int32_t bounded = std::clamp(v, low, std::max(low, high));
    if (bounded == v) return;
    notes.push_back(what + " " + std::to_string(v) + " -> " + std::to_string(bounded));
    v = bounded;
}

// A record that decodes may still ask for more than the mine can be: its levels are bound by its
// station's maximums, its price indices by its price lists, its cubes by what its depot holds at that
// storage level. Anything past them would cost start-up time and memory on every start.
void BoundByTheScene(const IceMine& m, Record& r, std::vector<std::string>& notes) {
    const std::string at = "iceMineReferences " + m.ID + ".";
    if (const UpgradeManagerIndividual* station = m.upgradeManager.Get()) {
        Bound(r.speedLevel, 1, station->maxSpeed, at + "speedLevel", notes);
        Bound(r.storageLevel, 1, station->maxStorage, at + "storageLevel", notes);
    }
    if (!m.speedCosts.empty())
        Bound(r.speedCost, 0, static_cast<int32_t>(m.speedCosts.size()) - 1, at + "speedCost", notes);
    if (!m.storageCosts.empty())
        Bound(r.storageCost, 0, static_cast<int32_t>(m.storageCosts.size()) - 1, at + "storageCost", notes);
    if (const IceMineDepot* depot = m.iceDepot.Get())
        Bound(r.iceCubeCount, 0, depot->MaxIceCount + IceMineDepot::kCubesPerStorageLevel * r.storageLevel,
              at + "iceCubeCount", notes);
}

void Copy(const IceMine& m, Record& r) {
    r.remainingCost = m.remainingCost;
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
        if (IceMine* mine = m.Get()) {
            // A fresh record is made from the full price, also for a mine that has not come up yet.
            mine->TakeCostOnce();
            mines.push_back(mine);
        }
    std::vector<std::string> notes;
    if (save->iceMineReferences)
        for (IceMine* mine : mines)
            if (Record* r = BuildingRegistry::FindById(save->iceMineReferences, mine->ID))
                BoundByTheScene(*mine, *r, notes);
    if (!notes.empty()) {
        std::string line = std::string(MainSaveLoad::kFileName) + ": values past what the island holds, bounded:";
        for (size_t i = 0; i < notes.size(); ++i) line += (i ? "; " : " ") + notes[i];
        std::cerr << line << "\n";
    }
    BuildingRegistry::Init<IceMine, Record>(mines, save->iceMineReferences, MakeRecord, Restore);
}

void IceMineManager::SaveIceMine(IceMine* iceMine) {
    MainSaveLoad* save = MainSaveLoad::instance.get();
    if (!save || !iceMine) return;
    BuildingRegistry::Save<IceMine, Record>(*iceMine, save->iceMineReferences, Copy);
}

void IceMineManager::StoreIceMine(IceMine* iceMine) {
    MainSaveLoad* save = MainSaveLoad::instance.get();
    if (!save || !iceMine) return;
    BuildingRegistry::Store<IceMine, Record>(*iceMine, save->iceMineReferences, Copy);
}

void IceMineManager::SaveEverythingInHere() {
    for (auto& m : allMines)
        if (IceMine* mine = m.Get()) SaveIceMine(mine);
}
