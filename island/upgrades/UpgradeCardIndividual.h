// One card of a mine upgrade station: the mine's speed (ID 0) or storage (ID 1) level and the
// price of the next level from the mine's cost list.
#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"

class UpgradeManagerIndividual;

class UpgradeCardIndividual : public eng::Component {
public:
    eng::Ref<UpgradeManagerIndividual> parentManager;
    int ID = 0;
    // The price of the next level and the current level, as the card shows them.
    int cost = 0;
    int level = 0;
    int maxValue = 0;
    eng::Ref<eng::Image> buttonImage;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Text> UIText;
    // Optional, the shipped cards' look (the test cards have none): an icon glyph, the effect and
    // the price as money.
    eng::Ref<eng::Text> iconText;
    eng::Ref<eng::Text> effectText;
    bool moneyStyle = false;

    static constexpr int kSpeedCard = 0;
    static constexpr int kStorageCard = 1;

    void Build(int ID, int parameterLevel, int parameterCost, int parameterMax, const std::string& sprite,
               UpgradeManagerIndividual* manager);
    void Rebuild(int parameterLevel, int cost);
    // The card button's action.
    void ExecuteTheEvent();
    void ButtonSuccessFeedback();
    void ButtonFailFeedback();

    // Keeps the price's colour true to the wallet while the card shows.
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("parentManager", &UpgradeCardIndividual::parentManager);
        f("ID", &UpgradeCardIndividual::ID);
        f("cost", &UpgradeCardIndividual::cost);
        f("level", &UpgradeCardIndividual::level);
        f("maxValue", &UpgradeCardIndividual::maxValue);
        f.Required("buttonImage", &UpgradeCardIndividual::buttonImage);
        f.Required("levelText", &UpgradeCardIndividual::levelText);
        f.Required("UIText", &UpgradeCardIndividual::UIText);
        f("iconText", &UpgradeCardIndividual::iconText);
        f("effectText", &UpgradeCardIndividual::effectText);
        f("moneyStyle", &UpgradeCardIndividual::moneyStyle);
        f.Method("ExecuteTheEvent", &UpgradeCardIndividual::ExecuteTheEvent);
    }
};
