#include "island/money/UI_Money.h"

#include <string>

#include "engine/Reflect.h"
#include "island/money/MoneyStyle.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<UI_Money>("UI_Money"), true);
}

void UI_Money::Awake() { instance = this; }

void UI_Money::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void UI_Money::UpdateMoneyText(int money) {
    if (moneyText) moneyText->SetText(MoneyStyle::Number(money));
}

eng::Transform* UI_Money::GetPositionOfText() const {
    return moneyText ? moneyText->transform() : transform();
}
