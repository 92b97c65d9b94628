// A mine's upgrade station: two cards, the mine's speed and its storage, priced from the mine's
// cost lists. Built by the mine at start-up, after its saved levels are in place.
#pragma once
#include <functional>
#include <vector>

#include "island/upgrades/UpgradeCardIndividual.h"
#include "island/upgrades/UpgradeStation.h"

class IceMine;

class UpgradeManagerIndividual : public UpgradeStation {
public:
    eng::Ref<IceMine> parentMine;
    // Waits hidden in the scene; copied twice.
    eng::Ref<UpgradeCardIndividual> upgradeCardIndividual;
    std::vector<eng::Ref<UpgradeCardIndividual>> instantiatedCards;
    int maxSpeed = 1;
    int maxStorage = 1;

    void Init();
    // A card's purchase passed its checks: raise the mine's level, rebuild the card, then endAction.
    void ButtonPressed(int ID, const std::function<void()>& endAction);

    template <class F> static void Reflect(F& f) {
        UpgradeStation::Reflect(f);
        f.Required("parentMine", &UpgradeManagerIndividual::parentMine);
        f.Required("upgradeCardIndividual", &UpgradeManagerIndividual::upgradeCardIndividual);
        f("maxSpeed", &UpgradeManagerIndividual::maxSpeed);
        f("maxStorage", &UpgradeManagerIndividual::maxStorage);
    }
};
