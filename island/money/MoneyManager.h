// The wallet: the player's money on the island. Every change goes into the island save's record and is
// written at the frame's end.
#pragma once
#include "engine/GameObject.h"
#include "island/money/UI_Money.h"

class MoneyManager : public eng::Component {
public:
    static inline eng::Ref<MoneyManager> instance;

    int money = 0;
    // Optional: without it the wallet shows its money on the one UI_Money of the scene, if any.
    eng::Ref<UI_Money> ui_Money;

    // Development key "A".
    static constexpr int kDevMoney = 10000;

    // Island start-up, after the save file was loaded: the wallet takes the saved money.
    void Init();
    // Shows the money and copies it into the save record (written at the frame's end).
    void UpdateMoneyText();
    // The wallet saturates at the largest int, here and wherever money comes in.
    void AddMoney(int amount);
    // Never below 0; a negative amount (a refund) saturates like AddMoney.
    void DecreaseMoney(int amount);
    bool CheckIfBuyable(int amount) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f("money", &MoneyManager::money);
        f("ui_Money", &MoneyManager::ui_Money);
        f.Method("UpdateMoneyText", &MoneyManager::UpdateMoneyText);
    }
};
