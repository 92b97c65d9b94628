#include "island/money/UI_Money.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "island/money/MoneyStyle.h"

void UI_Money::Awake() { instance = this; }

void UI_Money::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void UI_Money::UpdateMoneyText(int money) {
    // The first amount (the saved wallet at start-up) and every payment show at once: only a gain
    // is a moment worth watching.
    if (!everShown_ || rollDuration <= 0 || money < target_ || money <= shown_) {
        everShown_ = true;
        rollTimer_ = -1;
        target_ = money;
        Show(money);
        return;
    }
    if (money == target_) return;
    // A gain while one still rolls carries on from what the label reads.
    from_ = shown_;
    target_ = money;
    rollTimer_ = 0;
    Punch();
}

void UI_Money::Update() {
    if (rollTimer_ < 0) return;
    rollTimer_ += eng::Time::deltaTime();
    const float k = std::clamp(rollTimer_ / rollDuration, 0.0f, 1.0f);
    const float eased = eng::Evaluate(eng::Ease::OutQuad, k);
    const double value = from_ + (static_cast<double>(target_) - from_) * eased;
    Show(k >= 1 ? target_ : static_cast<int>(std::floor(value)));
    if (k >= 1) rollTimer_ = -1;
}

void UI_Money::Show(int amount) {
    shown_ = amount;
    moneyText->SetText(MoneyStyle::Number(amount));
}

void UI_Money::Punch() {
    eng::Transform* icon = coinIcon.Get();
    if (!icon) return;
    // A punch still running starts over from the resting size, so quick gains never grow the coin.
    eng::Tweens::Kill(icon);
    icon->localScale = eng::Vec3(1);
    eng::Tweens::Scale(icon, punchScale, kPunchUp).OnComplete([this] {
        if (eng::Transform* i = coinIcon.Get()) eng::Tweens::Scale(i, 1.0f, kPunchDown);
    });
}

eng::Transform* UI_Money::GetPositionOfText() const {
    return moneyText->transform();
}
