#include "island/money/MoneyManager.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "island/level/IslandStats.h"
#include "island/save/MainSaveLoad.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<MoneyManager>("MoneyManager"), true);
}

void MoneyManager::Awake() { instance = this; }

void MoneyManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void MoneyManager::Init() {
    if (MainSaveLoad::instance) money = MainSaveLoad::instance->currentPlayerMoney;
    UpdateMoneyText();
}

void MoneyManager::UpdateMoneyText() {
    UI_Money* label = ui_Money ? ui_Money.Get() : UI_Money::instance.Get();
    if (label) label->UpdateMoneyText(money);
    // Every change is written at once; anything a caller changed in the record just before
    // (a payment into a building) goes out in this same write.
    if (MainSaveLoad::instance) {
        MainSaveLoad::instance->currentPlayerMoney = money;
        MainSaveLoad::Save();
    }
}

void MoneyManager::AddMoney(int amount) {
    money += amount;
    UpdateMoneyText();
}

void MoneyManager::DecreaseMoney(int amount) {
    const int before = money;
    money = std::max(0, money - amount);
    IslandStats::MoneySpent(before - money);
    UpdateMoneyText();
}

bool MoneyManager::CheckIfBuyable(int amount) const { return money >= amount; }

void MoneyManager::Update() {
    if (eng::Input::GetKeyDown("A")) {
        money += kDevMoney;
        IslandStats::MoneyGiven(kDevMoney);
        UpdateMoneyText();
    }
}
