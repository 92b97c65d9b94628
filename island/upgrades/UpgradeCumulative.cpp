// The player upgrade station and its cards.
#include <string>

#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerController.h"
#include "island/save/FrameSave.h"
#include "island/save/MainSaveLoad.h"
#include "island/upgrades/UpgradeBumps.h"
#include "island/upgrades/UpgradeCardLook.h"
#include "island/upgrades/UpgradeManagerCumulative.h"

using Quarn::Genericsystems::Heptic;

// Makes one card per counter from the template card. The position in the list becomes the card's
// ID, which later picks the save field, so speed must stay first and carrying capacity second.
void UpgradeManagerCumulative::Init() {
    instantiatedCards.clear();
    for (size_t i = 0; i < _scriptableObjects.size(); i++) {
        eng::GameObject* go = eng::Instantiate(*upgradeCardCumulative->gameObject(), upgradeUIContainer.Get());
        go->SetActive(true);
        auto* card = go->GetComponent<UpgradeCardCumulative>();
        card->BuildWithScrObj(static_cast<int>(i), _scriptableObjects[i].Get(), this);
        instantiatedCards.emplace_back(card);
    }
    FinishInit();
}

void UpgradeManagerCumulative::RebuildAllCards() {
    for (auto& card : instantiatedCards)
        if (card) card->RebuildCard();
}

// The fields are set before BuildCard, which reads the counter and, through RebuildCard, the ID.
void UpgradeCardCumulative::BuildWithScrObj(int index, CounterScriptableObject* obj, UpgradeManagerCumulative* parent) {
    ID = index;
    CounterScrObj = obj;
    _parentManager = parent;
    BuildCard();
}

// Takes the card's own copies of price and maximum. The button checks and charges this copy while
// the label shows the counter's _cost, so a changed counter price needs another BuildCard.
void UpgradeCardCumulative::BuildCard() {
    if (CounterScriptableObject* counter = CounterScrObj.Get()) {
        cost = counter->_cost;
        maxValue = counter->maxValue;
        buttonImage->sprite = counter->Sprite;
    }
    RebuildCard();
}

void UpgradeCardCumulative::RebuildCard() {
    CounterScriptableObject* counter = CounterScrObj.Get();
    if (!counter) return;
    const auto stat = ID == kCapacityCard ? UpgradeCardLook::Stat::Capacity : UpgradeCardLook::Stat::PlayerSpeed;
    if (iconText) iconText->SetText(std::string(UpgradeCardLook::Icon(stat)));
    if (effectText) effectText->SetText(UpgradeCardLook::Effect(stat, counter->LevelIndex(), maxValue));
    // At level 4 of 5 the card shows 4 and the price; at 5 or above it shows 5 and "MAXED".
    if (counter->LevelIndex() < maxValue) {
        levelText->SetText(std::to_string(counter->LevelIndex()));
        if (moneyStyle)
            UpgradeCardLook::ShowPrice(*UIText, counter->_cost);
        else
            UIText->SetText(std::to_string(counter->_cost));
    } else {
        levelText->SetText(std::to_string(maxValue));
        UIText->SetText("MAXED");
    }
}

// Buys one level. Both refusals come before any change, so a refused press leaves counter, save
// and wallet as they were. A purchase raises the counter, copies it to the save, takes the money
// and then has the cards redrawn.
void UpgradeCardCumulative::ExecuteTheEvent() {
    CounterScriptableObject* counter = CounterScrObj.Get();
    MoneyManager* wallet = MoneyManager::instance.Get();
    if (!counter) return;
    if (counter->LevelIndex() >= maxValue) {
        UpgradeBumps::Refuse(transform(), true);
        return;
    }
    // A missing wallet is refused like a short one, which is why the payment below uses it
    // unchecked.
    if (!wallet || !wallet->CheckIfBuyable(cost)) {
        UpgradeBumps::Refuse(transform(), false);
        return;
    }
    // This raises the counter's change event, so its listeners run before the save is updated and
    // the money taken.
    counter->SetLevelIndex(counter->LevelIndex() + 1);
    // The new level and the money below reach the file in the frame's one write.
    if (MainSaveLoad* save = MainSaveLoad::instance.get()) {
        // The save gets the counter's new level, not a step of its own, so the two agree. A card
        // with another ID has no field here.
        if (ID == kCapacityCard)
            save->stackUpgradeLevel = counter->LevelIndex();
        else if (ID == kSpeedCard)
            save->speedUpgradeLevel = counter->LevelIndex();
        FrameSave::Mark();
    }
    if (ID == kCapacityCard)
        if (PlayerController* player = PlayerController::instance.Get()) player->UpgradeChecker();
    Heptic::PlayHeptic(eng::HapticPreset::SoftImpact);
    ButtonSuccessFeedback();
    eng::Sound::Play("card_bought");
    IslandStats::Bought(counter->gameObject()->name, "upgrade");
    // The payment comes before the rebuild, so prices are redrawn after the money has been taken.
    wallet->DecreaseMoney(cost);
    if (IceIslandLevelManager* level = IceIslandLevelManager::instance.Get()) level->RebuildCumulatives();
}

// Runs only in the money style, since the colour check compares the text with the money label.
void UpgradeCardCumulative::Update() {
    if (moneyStyle && CounterScrObj) UpgradeCardLook::FollowWallet(*UIText, CounterScrObj->_cost);
}

void UpgradeCardCumulative::ButtonSuccessFeedback() { UpgradeBumps::Success(transform()); }
void UpgradeCardCumulative::ButtonFailFeedback() { UpgradeBumps::Fail(transform()); }
