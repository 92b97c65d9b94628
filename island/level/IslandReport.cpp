// The island's figures in a run's report: the wallet, the mines bought, the cubes carried, and the
// run's progression (purchases in order, money earned from notes, visitors served, the longest wait
// for a purchase).
#include <cmath>

#include "engine/Report.h"
#include "engine/Time.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"

namespace {
// Simulated time adds float frame steps: milliseconds are all it honestly has.
double Ms(double seconds) { return std::round(seconds * 1000) / 1000; }

const bool kReported = (eng::Report::AddContributor([](eng::Json& game) {
    if (MoneyManager* wallet = MoneyManager::instance.Get()) game["money"] = wallet->money;
    if (IceIslandLevelManager* level = IceIslandLevelManager::instance.Get())
        if (IceMineManager* registry = level->iceM.Get()) {
            int bought = 0;
            for (auto& m : registry->allMines)
                if (m && m->currentState == E_IceMineStates::working) bought++;
            game["minesBought"] = bought;
        }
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
}), true);
}  // namespace
