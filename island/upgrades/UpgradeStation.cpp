#include "island/upgrades/UpgradeStation.h"

#include "engine/Time.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"

void UpgradeStation::CloseCanvasOnStart() {
    if (!upgradeCanvas) return;
    upgradeCanvas->alpha = 0;
    upgradeCanvas->gameObject()->SetActive(false);
}

void UpgradeStation::OpenCanvas() { StartTask(FadeIn()); }
void UpgradeStation::CloseCanvas() { StartTask(FadeOut()); }

void UpgradeStation::FinishInit() {
    CloseCanvasOnStart();
    if (meshRoot) meshRoot->SetRotation(eng::Identity());
}

eng::Task UpgradeStation::FillImage(std::function<void()> endAction) {
    float timer = 0;
    const float duration = kFillDuration;
    while (timer <= duration) {
        if (fillImage) fillImage->fillAmount = timer / duration;
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    if (fillImage) fillImage->fillAmount = 1;
    if (endAction) endAction();
}

eng::Task UpgradeStation::FadeIn() {
    if (upgradeCanvas) upgradeCanvas->gameObject()->SetActive(true);
    float timer = 0;
    const float duration = kFadeDuration;
    while (timer < duration) {
        if (upgradeCanvas) upgradeCanvas->alpha = eng::Lerp(0.0f, 1.0f, timer / duration);
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    if (upgradeCanvas) upgradeCanvas->alpha = 1;
}

eng::Task UpgradeStation::FadeOut() {
    float timer = 0;
    const float duration = kFadeDuration;
    while (timer < duration) {
        if (upgradeCanvas) upgradeCanvas->alpha = eng::Lerp(1.0f, 0.0f, timer / duration);
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    if (upgradeCanvas) {
        upgradeCanvas->alpha = 0;
        upgradeCanvas->gameObject()->SetActive(false);
    }
}

void UpgradeStation::OnTriggerStay(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>() || !openState) return;
    auto* player = PlayerController::instance.Get();
    if (!player || !player->joystick || player->joystick->charSpeedForAnim > 0) return;
    openState = false;
    StopTask(fillCorRef);
    fillCorRef = StartTask(FillImage([this] { StartTask(FadeIn()); }));
}

void UpgradeStation::OnTriggerExit(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>()) return;
    openState = true;
    // A player who walks off during the fill has not asked for the panel: the fill ends here, so
    // it cannot open the panel behind their back.
    StopTask(fillCorRef);
    StartTask(FadeOut());
    if (fillImage) fillImage->fillAmount = 0;
}
