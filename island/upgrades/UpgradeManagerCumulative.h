// A player upgrade station: one card per shared counter (speed first, carrying capacity second).
// Every player station sells the same counters, so a purchase at one refreshes them all.
#pragma once
#include <vector>

#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeCardCumulative.h"
#include "island/upgrades/UpgradeStation.h"

class UpgradeManagerCumulative : public UpgradeStation {
public:
    std::vector<eng::Ref<CounterScriptableObject>> _scriptableObjects;
    // Waits hidden in the scene; copied once per counter.
    eng::Ref<UpgradeCardCumulative> upgradeCardCumulative;
    std::vector<eng::Ref<UpgradeCardCumulative>> instantiatedCards;

    // Island start-up, after the counters hold their saved levels.
    void Init();
    void RebuildAllCards();

    template <class F> static void Reflect(F& f) {
        UpgradeStation::Reflect(f);
        f.Required("_scriptableObjects", &UpgradeManagerCumulative::_scriptableObjects);
        f.Required("upgradeCardCumulative", &UpgradeManagerCumulative::upgradeCardCumulative);
        f.Method("RebuildAllCards", &UpgradeManagerCumulative::RebuildAllCards);
    }
};
