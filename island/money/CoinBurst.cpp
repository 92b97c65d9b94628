#include "island/money/CoinBurst.h"

#include "engine/Reflect.h"
#include "island/money/CoinSpawner.h"

void CoinBurst::Start() {
    if (eng::Button* b = button.Get()) b->onClick.AddListener(this, "Play", [this] { Play(); });
}

void CoinBurst::OnDestroy() {
    if (eng::Button* b = button.Get()) b->onClick.RemoveListener(this, "Play");
}

void CoinBurst::Play() {
    auto* spawner = Quarn::GenericSystems::CoinSpawner::instance.Get();
    eng::Button* b = button.Get();
    if (!spawner || !b || coins <= 0) return;
    eng::Vec3 at = transform()->position();
    if (auto* r = b->GetComponent<eng::RectTransform>()) at = eng::Vec3(r->GetScreenRect().center(), 0);
    spawner->SpawnCoins(at, 0, coins, false, true);
}
