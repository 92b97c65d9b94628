/*
 * Runs the opening and closing of a station's panel as tasks that advance once per frame. The
 * trigger callbacks drive it: a player standing still starts the fill, the finished fill starts
 * the fade-in, and leaving stops the fill and starts the fade-out. The openState flag lets one
 * visit start a single fill, and fillCorRef holds that fill so it can be stopped. Derived stations
 * call FinishInit once their cards are built.
 */
#include "island/upgrades/UpgradeStation.h"

#include "engine/Time.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"

void UpgradeStation::CloseCanvasOnStart() {
    upgradeCanvas->alpha = 0;
    upgradeCanvas->gameObject()->SetActive(false);
}

void UpgradeStation::OpenCanvas() { StartTask(FadeIn()); }
void UpgradeStation::CloseCanvas() { StartTask(FadeOut()); }

void UpgradeStation::FinishInit() {
    CloseCanvasOnStart();
    meshRoot->SetRotation(eng::Identity());
}

eng::Task UpgradeStation::FillImage(std::function<void()> endAction) {
    float timer = 0;
    const float duration = kFillDuration;
    while (timer <= duration) {
        fillImage->fillAmount = timer / duration;
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    // The loop's last write is usually below 1. With frames of 0.12 s it writes 0, 0.4 and 0.8,
    // then leaves at 0.36 s, so the full value is set here.
    fillImage->fillAmount = 1;
    if (endAction) endAction();
}

eng::Task UpgradeStation::FadeIn() {
    // The object is switched on before the first alpha step, since the panel is inactive while
    // closed.
    upgradeCanvas->gameObject()->SetActive(true);
    float timer = 0;
    const float duration = kFadeDuration;
    while (timer < duration) {
        upgradeCanvas->alpha = eng::Lerp(0.0f, 1.0f, timer / duration);
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    upgradeCanvas->alpha = 1;
}

eng::Task UpgradeStation::FadeOut() {
    float timer = 0;
    const float duration = kFadeDuration;
    while (timer < duration) {
        upgradeCanvas->alpha = eng::Lerp(1.0f, 0.0f, timer / duration);
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    upgradeCanvas->alpha = 0;
    // Switched off only after the last step, or the fade would not be seen.
    upgradeCanvas->gameObject()->SetActive(false);
}

void UpgradeStation::OnTriggerStay(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>() || !openState) return;
    auto* player = PlayerController::instance.Get();
    // A moving player leaves openState untouched, so a later call starts the fill as soon as they
    // stop.
    if (!player || player->joystick->charSpeedForAnim > 0) return;
    // Cleared before the fill starts, because this callback keeps coming while the player stays
    // and would otherwise restart the fill each time.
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
    fillImage->fillAmount = 0;
}
