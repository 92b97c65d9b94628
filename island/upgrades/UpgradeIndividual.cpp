// The mine upgrade station and its cards.
#include <string>

#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/production/IceMine.h"
#include "island/upgrades/UpgradeBumps.h"
#include "island/upgrades/UpgradeCardLook.h"
#include "island/upgrades/UpgradeManagerIndividual.h"

using Quarn::Genericsystems::Heptic;

// Drops the old card references and builds the speed card first and the storage card second.
// ButtonPressed finds them again by position, 0 for speed and 1 for storage, so the order of the
// two emplace_back calls below must stay. The mine's levels and costs are read once here, which is
// why they have to be loaded before this runs.
void UpgradeManagerIndividual::Init() {
    instantiatedCards.clear();
    IceMine* mine = parentMine.Get();
    auto copy = [&] {
        eng::GameObject* go = eng::Instantiate(*upgradeCardIndividual->gameObject(), upgradeUIContainer.Get());
        go->SetActive(true);
        return go->GetComponent<UpgradeCardIndividual>();
    };
    UpgradeCardIndividual* speed = copy();
    UpgradeCardIndividual* storage = copy();
    speed->Build(UpgradeCardIndividual::kSpeedCard, mine->speedLevel, mine->NextSpeedCost(), maxSpeed,
                 mine->speedSprite, this);
    storage->Build(UpgradeCardIndividual::kStorageCard, mine->storageLevel, mine->NextStorageCost(), maxStorage,
                   mine->storageSprite, this);
    instantiatedCards.emplace_back(speed);
    instantiatedCards.emplace_back(storage);
    FinishInit();
}

// The level and the cost index are raised by separate calls, and both must be done before the
// rebuild, which reads the new level and the price of the one after it. The payment comes in
// through endAction and runs last. It may be empty.
void UpgradeManagerIndividual::ButtonPressed(int ID, const std::function<void()>& endAction) {
    IceMine* mine = parentMine.Get();
    // A purchase that arrives while the card list is shorter than expected still raises the mine's
    // level; only the redraw is skipped.
    auto card = [&](size_t i) { return i < instantiatedCards.size() ? instantiatedCards[i].Get() : nullptr; };
    if (ID == UpgradeCardIndividual::kStorageCard) {
        mine->UpgradeStorageLevel();
        mine->IncreaseStorageCostIndex();
        if (auto* c = card(1)) c->Rebuild(mine->storageLevel, mine->NextStorageCost());
    } else if (ID == UpgradeCardIndividual::kSpeedCard) {
        mine->UpgradeSpeedLevel();
        mine->IncreaseSpeedCostIndex();
        if (auto* c = card(0)) c->Rebuild(mine->speedLevel, mine->NextSpeedCost());
    }
    IslandStats::Bought(mine->ID + (ID == UpgradeCardIndividual::kStorageCard ? " storage" : " speed"), "upgrade");
    if (endAction) endAction();
}

// ID and maxValue have to be set before Rebuild, which picks the icon by ID and compares the level
// with maxValue.
void UpgradeCardIndividual::Build(int id, int parameterLevel, int parameterCost, int parameterMax,
                                  const std::string& sprite, UpgradeManagerIndividual* manager) {
    ID = id;
    cost = parameterCost;
    level = parameterLevel;
    maxValue = parameterMax;
    Rebuild(parameterLevel, parameterCost);
    parentManager = manager;
    buttonImage->sprite = sprite;
}

// With maxValue 5, level 4 still shows a price and level 5 shows "MAXED". The cost is stored in
// both cases.
void UpgradeCardIndividual::Rebuild(int parameterLevel, int price) {
    cost = price;
    const auto stat = ID == kStorageCard ? UpgradeCardLook::Stat::MineStorage : UpgradeCardLook::Stat::MineSpeed;
    if (iconText) iconText->SetText(std::string(UpgradeCardLook::Icon(stat)));
    if (effectText) effectText->SetText(UpgradeCardLook::Effect(stat, parameterLevel, maxValue));
    if (parameterLevel < maxValue) {
        if (moneyStyle)
            UpgradeCardLook::ShowPrice(*UIText, price);
        else
            UIText->SetText(std::to_string(price) + "$");
    } else {
        UIText->SetText("MAXED");
    }
    levelText->SetText(std::to_string(parameterLevel));
    level = parameterLevel;
}

void UpgradeCardIndividual::ExecuteTheEvent() {
    MoneyManager* wallet = MoneyManager::instance.Get();
    // Tested before the wallet, so a card at its top gives the maxed refusal even when the player
    // is also short of money.
    if (level >= maxValue) {
        UpgradeBumps::Refuse(transform(), true);
        return;
    }
    if (!wallet || !wallet->CheckIfBuyable(cost)) {
        UpgradeBumps::Refuse(transform(), false);
        return;
    }
    // The price shown and checked, not the next one the rebuild puts on the card.
    const int price = cost;
    ButtonSuccessFeedback();
    eng::Sound::Play("card_bought");
    // ButtonPressed rebuilds this card before it runs the lambda. If the card showed 50 and the
    // next level costs 80, cost is already 80 by then, while the copied price still takes 50.
    if (UpgradeManagerIndividual* station = parentManager.Get())
        station->ButtonPressed(ID, [price] {
            if (MoneyManager* w = MoneyManager::instance.Get()) w->DecreaseMoney(price);
        });
    Heptic::PlayHeptic(eng::HapticPreset::SoftImpact);
}

void UpgradeCardIndividual::Update() {
    // Runs every frame because the balance can change without this card being rebuilt.
    if (moneyStyle) UpgradeCardLook::FollowWallet(*UIText, cost);
}

void UpgradeCardIndividual::ButtonSuccessFeedback() { UpgradeBumps::Success(transform()); }
void UpgradeCardIndividual::ButtonFailFeedback() { UpgradeBumps::Fail(transform()); }
