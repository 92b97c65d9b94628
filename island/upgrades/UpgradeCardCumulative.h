// One card of a player upgrade station: shows a counter's level and price; its button buys a level.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "island/upgrades/CounterScriptableObject.h"

class UpgradeManagerCumulative;

class UpgradeCardCumulative : public eng::Component {
public:
    eng::Ref<UpgradeManagerCumulative> _parentManager;
    eng::Ref<CounterScriptableObject> CounterScrObj;
    eng::Ref<eng::Image> buttonImage;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Text> UIText;
    // Optional, the shipped cards' look (the test cards have none): an icon glyph, the effect and
    // the price as money.
    eng::Ref<eng::Text> iconText;
    eng::Ref<eng::Text> effectText;
    bool moneyStyle = false;
    // Index in the station's counter list: 0 speed, 1 carrying capacity.
    int ID = 0;
    int cost = 0;
    int maxValue = 0;

    static constexpr int kSpeedCard = 0;
    static constexpr int kCapacityCard = 1;

    void BuildWithScrObj(int index, CounterScriptableObject* obj, UpgradeManagerCumulative* parent);
    void BuildCard();
    void RebuildCard();
    // The card button's action.
    void ExecuteTheEvent();
    void ButtonSuccessFeedback();
    void ButtonFailFeedback();

    // Keeps the price's colour true to the wallet while the card shows.
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("_parentManager", &UpgradeCardCumulative::_parentManager);
        f("CounterScrObj", &UpgradeCardCumulative::CounterScrObj);
        f.Required("buttonImage", &UpgradeCardCumulative::buttonImage);
        f.Required("levelText", &UpgradeCardCumulative::levelText);
        f.Required("UIText", &UpgradeCardCumulative::UIText);
        f("iconText", &UpgradeCardCumulative::iconText);
        f("effectText", &UpgradeCardCumulative::effectText);
        f("moneyStyle", &UpgradeCardCumulative::moneyStyle);
        f("ID", &UpgradeCardCumulative::ID);
        f("cost", &UpgradeCardCumulative::cost);
        f("maxValue", &UpgradeCardCumulative::maxValue);
        f.Method("ExecuteTheEvent", &UpgradeCardCumulative::ExecuteTheEvent);
        f.Method("RebuildCard", &UpgradeCardCumulative::RebuildCard);
    }
};
