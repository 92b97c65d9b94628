// The wallet's label on screen; screen-space notes fly to it.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

class UI_Money : public eng::Component {
public:
    static inline eng::Ref<UI_Money> instance;

    eng::Ref<eng::Text> moneyText;

    // Plain decimal digits.
    void UpdateMoneyText(int money);
    // Where notes land, and their parent while they fly.
    eng::Transform* GetPositionOfText() const;

    void Awake() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) { f("moneyText", &UI_Money::moneyText); }
};
