// One card of an igloo's type selector: a type's number, price and picture.
#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"

class UpgradeManagerSelecter;

class UpgradeCardSelection : public eng::Component {
public:
    eng::Ref<UpgradeManagerSelecter> parentSelectManager;
    // The type's index: the card's position in the selector and the igloo level it shows.
    int index = 0;
    int cost = 0;
    std::string sprite;
    eng::Ref<eng::Image> buttonImage;
    // The price, or "Owned".
    eng::Ref<eng::Text> UIText;
    // Optional, the shipped cards' look (the test cards have none): an icon glyph, the effect and
    // the price as money.
    eng::Ref<eng::Text> iconText;
    eng::Ref<eng::Text> effectText;
    bool moneyStyle = false;
    // The type's number, index + 1.
    eng::Ref<eng::Text> levelText;

    static constexpr float kSelectedScale = 1.1f;
    static constexpr float kScaleDuration = 0.1f;

    void BuildCard(int index, int cost, const std::string& sprite, UpgradeManagerSelecter* parent);
    void BuildUI();
    // The card button's action.
    void ExecuteTheEvent();
    void SelectMeAnim();
    void DeselectMeAnim();

    // Keeps the price's colour true to the wallet while the card shows.
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("parentSelectManager", &UpgradeCardSelection::parentSelectManager);
        f("index", &UpgradeCardSelection::index);
        f("cost", &UpgradeCardSelection::cost);
        f("sprite", &UpgradeCardSelection::sprite);
        f.Required("buttonImage", &UpgradeCardSelection::buttonImage);
        f.Required("UIText", &UpgradeCardSelection::UIText);
        f("iconText", &UpgradeCardSelection::iconText);
        f("effectText", &UpgradeCardSelection::effectText);
        f("moneyStyle", &UpgradeCardSelection::moneyStyle);
        f.Required("levelText", &UpgradeCardSelection::levelText);
        f.Method("ExecuteTheEvent", &UpgradeCardSelection::ExecuteTheEvent);
        f.Method("SelectMeAnim", &UpgradeCardSelection::SelectMeAnim);
        f.Method("DeselectMeAnim", &UpgradeCardSelection::DeselectMeAnim);
    }
};
