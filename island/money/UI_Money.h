// The wallet's label on screen; screen-space notes fly to it. With a roll time set in the scene, a
// gain counts up to the new amount and punches the coin icon; a payment shows at once.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

class UI_Money : public eng::Component {
public:
    static inline eng::Ref<UI_Money> instance;

    eng::Ref<eng::Text> moneyText;
    // Seconds a gain takes to count up; 0 shows every amount at once.
    float rollDuration = 0;
    // Optional: scaled up and back on every gain.
    eng::Ref<eng::Transform> coinIcon;
    float punchScale = 1.35f;

    static constexpr float kPunchUp = 0.07f;
    static constexpr float kPunchDown = 0.16f;

    // Plain decimal digits; a gain rolls up to them when rollDuration is set.
    void UpdateMoneyText(int money);
    // Where notes land, and their parent while they fly.
    eng::Transform* GetPositionOfText() const;
    // The amount the label reads now (mid-roll, on its way to the wallet's).
    int shown() const { return shown_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("moneyText", &UI_Money::moneyText);
        f("rollDuration", &UI_Money::rollDuration);
        f("coinIcon", &UI_Money::coinIcon);
        f("punchScale", &UI_Money::punchScale);
    }

private:
    void Show(int amount);
    void Punch();
    bool everShown_ = false;
    int shown_ = 0;
    int from_ = 0;
    int target_ = 0;
    float rollTimer_ = -1;  // below 0: not rolling
};
