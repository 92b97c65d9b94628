// The island's figures in a run's report: the wallet, the mines and the buildings of every kind
// bought, the cubes carried, and the run's progression (purchases in order, money earned from notes,
// visitors served, the longest wait for a purchase).
#include <algorithm>
#include <cmath>

#include "engine/Report.h"
#include "engine/Time.h"
#include "island/IslandTypes.h"
#include "island/buildings/Iglo.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"
#include "island/save/IceMineManager.h"
#include "island/save/IgloManager.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeManagerCumulative.h"
#include "island/upgrades/UpgradeManagerIndividual.h"

namespace {
// Every paid building the registries hold, whatever its kind.
std::vector<const PaidBuilding*> PaidBuildings(const IceIslandLevelManager& level) {
    std::vector<const PaidBuilding*> all;
    for (const KindRegistry* kind : level.Registries())
        for (const Purchasable* thing : kind->Held())
            if (auto* b = dynamic_cast<const PaidBuilding*>(thing)) all.push_back(b);
    return all;
}

// Purchases the island still offers, each counted once whether it is on show yet or not: buildings
// not paid off, mine and player upgrade levels below their maximum, igloo types not owned.
int ForSale(const IceIslandLevelManager& level) {
    int n = 0;
    if (const IceMineManager* mines = level.iceM.Get())
        for (auto& m : mines->allMines) {
            if (!m) continue;
            if (m->remainingCost > 0) n++;
            if (const UpgradeManagerIndividual* station = m->upgradeManager.Get())
                n += std::max(0, station->maxSpeed - m->speedLevel) + std::max(0, station->maxStorage - m->storageLevel);
        }
    for (const PaidBuilding* b : PaidBuildings(level)) n += b->remainingCost > 0;
    // An igloo's types above the one it has are for sale too.
    if (const IgloManager* iglos = level.igloM.Get())
        for (auto& i : iglos->allIglos)
            if (i) n += std::max(0, static_cast<int>(i->igloTypes.size()) - 1 - i->currentLevel);
    for (auto& station : level.upgradeManagerCumulatives)
        if (station)
            for (auto& c : station->_scriptableObjects)
                if (c) n += std::max(0, c->maxValue - c->LevelIndex());
    return n;
}

// Simulated time adds float frame steps: milliseconds are all it honestly has.
double Ms(double seconds) { return std::round(seconds * 1000) / 1000; }

void ReportIslandPart(eng::Json& game) {
    if (MoneyManager* wallet = MoneyManager::instance.Get()) game["money"] = wallet->money;
    if (IceIslandLevelManager* level = IceIslandLevelManager::instance.Get()) {
        int mines = 0, buildings = 0;
        if (IceMineManager* registry = level->iceM.Get()) {
            for (auto& m : registry->allMines)
                if (m && m->currentState == E_IceMineStates::working) mines++;
            game["minesBought"] = mines;
        }
        // A zone's building is bought once nothing remains to pay on it.
        for (const PaidBuilding* b : PaidBuildings(*level)) buildings += b->remainingCost <= 0;
        if (!level->Registries().empty())
            game["buildingsBought"] = mines + buildings;
    }
    if (IceIslandLevelManager* level = IceIslandLevelManager::instance.Get()) game["forSale"] = ForSale(*level);
    if (StackManager* stack = StackManager::instance.Get())
        game["cubesCarried"] = static_cast<int>(stack->collectables.size());

    const IslandStats* stats = IslandStats::Find();
    eng::Json purchases = eng::Json::array();
    if (stats)
        for (const IslandStats::Purchase& p : stats->purchases())
            purchases.push_back({{"what", p.what}, {"kind", p.kind}, {"seconds", Ms(p.seconds)}});
    game["purchases"] = std::move(purchases);
    game["moneyEarned"] = stats ? stats->moneyEarned() : 0;
    game["customersServed"] = stats ? stats->customersServed() : 0;
    eng::Json service = eng::Json::array();
    if (stats)
        for (const IslandStats::Service& b : stats->service())
            service.push_back({{"id", b.id}, {"kind", b.kind}, {"servedByMinute", b.servedByMinute},
                               {"seatsByMinute", b.seatsByMinute}});
    game["service"] = std::move(service);
    // The clock has already counted the frame in progress: this is the end of the last frame run.
    const double now = eng::Time::time();
    game["longestGapSeconds"] = stats ? Ms(stats->LongestGapSeconds(now)) : Ms(now);
}
}  // namespace

void RegisterIslandReport() { eng::Report::AddContributor(ReportIslandPart); }
