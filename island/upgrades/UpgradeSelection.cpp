// The igloo type selector and its cards.
#include <string>

#include "engine/Reflect.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/buildings/Iglo.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/upgrades/UpgradeCardLook.h"
#include "island/upgrades/UpgradeCardSelection.h"
#include "island/upgrades/UpgradeManagerSelecter.h"

using Quarn::Genericsystems::Heptic;

// SelectMe uses the index a card passes as a position in instantiatedCards, so each type's index
// has to equal its place in the list.
void UpgradeManagerSelecter::Init(const std::vector<IgloTypes>& types, int currentLevel) {
    for (const IgloTypes& type : types) {
        eng::GameObject* go = eng::Instantiate(*upgradeCardSelection->gameObject(), upgradeUIContainer.Get());
        // The template waits hidden in the scene.
        go->SetActive(true);
        auto* card = go->GetComponent<UpgradeCardSelection>();
        card->BuildCard(type.index, type.cost, type.sprite, this);
        instantiatedCards.emplace_back(card);
    }
    // The empty action means nothing is paid, and buy = false keeps the saved type out of the
    // purchase statistics.
    SelectMe(currentLevel, {}, false);
    FinishInit();
}

// The early returns come before any change, so selecting the owned type or an index outside the
// list leaves cards, igloo and money as they were. After that the order is cards, igloo,
// statistics, then endAction, which makes the charge the last step. Going from type 0 straight to
// index 2 hides cards 0 and 1.
void UpgradeManagerSelecter::SelectMe(int index, const std::function<void()>& endAction, bool buy) {
    if (index == selectedIndex) {
        Heptic::PlayHeptic(eng::HapticPreset::RigidImpact);
        return;
    }
    if (index < 0 || index >= static_cast<int>(instantiatedCards.size())) return;
    // Shrinks all cards first; the chosen one is then enlarged by SelectMeAnim, so swapping the
    // two would leave it at normal size.
    DeselectAll();
    // Only onwards: the cards before the owned type never come back in this run.
    for (int i = 0; i < index; i++)
        if (auto* earlier = instantiatedCards[static_cast<size_t>(i)].Get()) earlier->gameObject()->SetActive(false);
    selectedIndex = index;
    if (auto* card = instantiatedCards[static_cast<size_t>(index)].Get()) card->SelectMeAnim();
    parentIglo->SetCurrentLevel(selectedIndex, buy);
    // Indexes count from 0 and the recorded name from 1: index 1 is logged as "type 2".
    if (buy) IslandStats::Bought(parentIglo->ID + " type " + std::to_string(index + 1), "iglooType");
    if (endAction) endAction();
}

void UpgradeManagerSelecter::DeselectAll() {
    for (auto& card : instantiatedCards)
        if (card) card->DeselectMeAnim();
}

// The picture, index and price are stored first because BuildUI draws from these fields, not from
// the arguments.
void UpgradeCardSelection::BuildCard(int typeIndex, int price, const std::string& picture,
                                     UpgradeManagerSelecter* parent) {
    sprite = picture;
    index = typeIndex;
    cost = price;
    levelText->SetText(std::to_string(index + 1));
    parentSelectManager = parent;
    BuildUI();
}

void UpgradeCardSelection::BuildUI() {
    if (iconText) iconText->SetText(std::string(UpgradeCardLook::Icon(UpgradeCardLook::Stat::IglooType)));
    // The type this card gives: "Type 2".
    if (effectText) effectText->SetText(std::string(UpgradeCardLook::Name(UpgradeCardLook::Stat::IglooType)) + " " + std::to_string(index + 1));
    if (moneyStyle)
        UpgradeCardLook::ShowPrice(*UIText, cost);
    else
        UIText->SetText(std::to_string(cost) + "$");
    buttonImage->sprite = sprite;
}

// Only checks that the price can be paid; the money is taken in the action handed to SelectMe.
// That action does not run when SelectMe returns early, so a press on the card already owned costs
// nothing.
void UpgradeCardSelection::ExecuteTheEvent() {
    MoneyManager* wallet = MoneyManager::instance.Get();
    if (!wallet || !wallet->CheckIfBuyable(cost)) return;
    UpgradeManagerSelecter* selector = parentSelectManager.Get();
    if (!selector) return;
    const int price = cost;
    selector->SelectMe(index, [price] {
        if (MoneyManager* w = MoneyManager::instance.Get()) w->DecreaseMoney(price);
    }, true);
}

void UpgradeCardSelection::Update() {
    if (moneyStyle) UpgradeCardLook::FollowWallet(*UIText, cost);
}

void UpgradeCardSelection::SelectMeAnim() {
    UIText->SetText("Owned");
    // DeselectAll has just started a tween back to scale 1 on this same card. It must be stopped,
    // or two tweens would set the scale at once.
    eng::Tweens::Kill(transform());
    eng::Tweens::Scale(transform(), eng::Vec3(kSelectedScale), kScaleDuration);
    Heptic::PlayHeptic(eng::HapticPreset::SoftImpact);
}

void UpgradeCardSelection::DeselectMeAnim() {
    // Stops an enlargement that may still be running before shrinking the card.
    eng::Tweens::Kill(transform());
    eng::Tweens::Scale(transform(), eng::Vec3(1), kScaleDuration);
}
