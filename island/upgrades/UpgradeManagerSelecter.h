// An igloo's type selector: a station like the player's, with one card per igloo type. Buying a type
// makes it the igloo's shown level; its card then reads "Owned" and the cards before it are hidden,
// so the player only moves up the list (types may be skipped). Built by the igloo at start-up.
#pragma once
#include <functional>
#include <vector>

#include "island/buildings/IgloTypes.h"
#include "island/upgrades/UpgradeCardSelection.h"
#include "island/upgrades/UpgradeStation.h"

class Iglo;

class UpgradeManagerSelecter : public UpgradeStation {
public:
    eng::Ref<Iglo> parentIglo;
    // Waits hidden in the scene; copied once per type.
    eng::Ref<UpgradeCardSelection> upgradeCardSelection;
    std::vector<eng::Ref<UpgradeCardSelection>> instantiatedCards;
    // Position of the owned type; -1 before the first selection.
    int selectedIndex = -1;

    // Builds the cards, selects `currentLevel` without charge or reveal, closes the panel.
    void Init(const std::vector<IgloTypes>& types, int currentLevel);
    // Selecting the owned card again only plays the rigid preset; `endAction` then does not run.
    void SelectMe(int index, const std::function<void()>& endAction, bool buy);
    void DeselectAll();

    template <class F> static void Reflect(F& f) {
        UpgradeStation::Reflect(f);
        f.Required("parentIglo", &UpgradeManagerSelecter::parentIglo);
        f.Required("upgradeCardSelection", &UpgradeManagerSelecter::upgradeCardSelection);
        f("selectedIndex", &UpgradeManagerSelecter::selectedIndex);
        f.Method("DeselectAll", &UpgradeManagerSelecter::DeselectAll);
    }
};
