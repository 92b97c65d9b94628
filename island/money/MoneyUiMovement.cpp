#include "island/money/MoneyUiMovement.h"

#include <cmath>

#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"

eng::Task MoneyUiMovement::MoveUI(eng::Transform* itemParent, bool isLeft) {
    float timer = 0;
    eng::Transform* t = transform();
    // Keeps its place on screen; from here on it slides to the parent's origin.
    if (itemParent) t->SetParent(itemParent, true);
    if (isLeft) width = -width;
    t->localScale = eng::Vec3(1, 1, 1);
    const eng::Vec3 start = t->localPosition;
    for (;;) {
        if (timer >= kFlightDuration) {
            if (auto* wallet = MoneyManager::instance.Get()) {
                if (MoneyDepot* depot = fromDepot.Get()) depot->OnNotePaid();
                IslandStats::NoteCredited();
                wallet->AddMoney(kNoteValue);
            }
            eng::Sound::Play("note_pay");
            eng::Destroy(gameObject());
            co_return;
        }
        timer += eng::Time::deltaTime();
        const float f = eng::Clamp01(timer / kFlightDuration);
        // The sine term is 0 at both ends: the swing only bulges the path half-way.
        t->localPosition = eng::Vec3(start.x * (1 - f) + std::sin(PI * timer) * width, start.y * (1 - f),
                                     start.z * (1 - f));
        co_await eng::EndOfFrame{};
    }
}

void MoneyUiMovement::SmoothMovementInfoUI(eng::Transform* itemParent) { StartTask(MoveUI(itemParent, true)); }
