#include "island/money/MoneyManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "island/level/IslandStats.h"
#include "island/save/FrameSave.h"
#include "island/save/MainSaveLoad.h"

namespace {
// The wallet is a 32-bit int in the save: past its largest value it stays full instead of wrapping
// negative (which the next load would "repair" to 0).
int Saturated(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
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
    // Written at the frame's end, with whatever else the frame changed (a payment into a building).
    if (MainSaveLoad::instance) {
        MainSaveLoad::instance->currentPlayerMoney = money;
        FrameSave::Mark();
    }
}

void MoneyManager::AddMoney(int amount) {
    const int64_t wanted = int64_t{money} + amount;
    money = Saturated(wanted);
    IslandStats::MoneyOverflowed(wanted - money);
    UpdateMoneyText();
}

void MoneyManager::DecreaseMoney(int amount) {
    const int before = money;
    // A negative amount is a refund: it fills the wallet no further than full.
    money = Saturated(std::max<int64_t>(0, int64_t{money} - amount));
    IslandStats::MoneySpent(int64_t{before} - money);
    UpdateMoneyText();
}

bool MoneyManager::CheckIfBuyable(int amount) const { return money >= amount; }

void MoneyManager::Update() {
    if (eng::Input::GetKeyDown("A")) {
        const int before = money;
        money = Saturated(int64_t{money} + kDevMoney);
        IslandStats::MoneyGiven(money - before);
        UpdateMoneyText();
    }
}
