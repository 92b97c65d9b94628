/*
 * Ties a button's click to a coin effect from Start until OnDestroy, launching the coins from the
 * button's middle.
 */
#include "island/money/CoinBurst.h"

#include "engine/Reflect.h"
#include "island/money/CoinSpawner.h"

void CoinBurst::Start() {
    button->onClick.AddListener(this, "Play", [this] { Play(); });
}

void CoinBurst::OnDestroy() {
    // The button may go first when the whole screen is torn down.
    if (eng::Button* b = button.Get()) b->onClick.RemoveListener(this, "Play");
}

void CoinBurst::Play() {
    auto* spawner = Quarn::GenericSystems::CoinSpawner::instance.Get();
    if (!spawner || coins <= 0) return;
    eng::Vec3 at = transform()->position();
    if (auto* r = button->GetComponent<eng::RectTransform>()) at = eng::Vec3(r->GetScreenRect().center(), 0);
    // With a count of 0 and `coins` at 10, SpawnCoins makes ten coins of amount 0.
    spawner->SpawnCoins(at, 0, coins, false, true);
}
