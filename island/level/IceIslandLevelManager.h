// The island's level: brings the saved island back in a fixed order when the game manager starts
// it, refreshes every player upgrade station after a purchase, and saves everything on key D.
#pragma once
#include <string>
#include <vector>

#include "framework/LevelManager.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerTrigger.h"
#include "island/save/IceMineManager.h"
#include "island/save/IceDockManager.h"
#include "island/save/IgloManager.h"
#include "island/save/PenguinRockManager.h"
#include "island/upgrades/UpgradeManagerCumulative.h"

class IceIslandLevelManager : public Quarn::Core::LevelManager {
public:
    static inline eng::Ref<IceIslandLevelManager> instance;

    eng::Ref<PlayerTrigger> playerT;
    // The registries are optional: an island may have no building of a kind.
    eng::Ref<IgloManager> igloM;
    eng::Ref<IceMineManager> iceM;
    eng::Ref<PenguinRockManager> penguinRockM;
    eng::Ref<IceDockManager> iceDockM;
    eng::Ref<MoneyManager> moneyManager;
    // Optional: the player's upgrade stations, if the island has any.
    std::vector<eng::Ref<UpgradeManagerCumulative>> upgradeManagerCumulatives;

    // The table of kinds: each kind's registry, in the order the island comes back (the igloos, the
    // mines, the rocks, the docks; a kind the island lacks is left out). The start-up, key D, the
    // check and the report go through it.
    std::vector<KindRegistry*> Registries() const;

    void InitLevel() override;
    void RebuildCumulatives();
    // Key D: every building's record refreshed and written, then the whole file once more.
    void SaveEverything();

    void Update() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        Quarn::Core::LevelManager::Reflect(f);
        f.Required("playerT", &IceIslandLevelManager::playerT);
        f("igloM", &IceIslandLevelManager::igloM);
        f("iceM", &IceIslandLevelManager::iceM);
        f("penguinRockM", &IceIslandLevelManager::penguinRockM);
        f("iceDockM", &IceIslandLevelManager::iceDockM);
        f.Required("moneyManager", &IceIslandLevelManager::moneyManager);
        f("upgradeManagerCumulatives", &IceIslandLevelManager::upgradeManagerCumulatives);
        f.Method("RebuildCumulatives", &IceIslandLevelManager::RebuildCumulatives);
    }
};
