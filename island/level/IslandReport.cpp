// The island's figures in a run's report: the wallet, the mines bought and the cubes carried.
#include "engine/Report.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/money/MoneyManager.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"

namespace {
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
}), true);
}  // namespace
