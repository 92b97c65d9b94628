/*
 * Splits a sum over copies of a coin template and launches each towards the target's position at
 * the time of the call. Awake publishes the spawner through the static `instance`, where callers
 * such as CoinBurst find it.
 */
#include "island/money/CoinSpawner.h"

#include "engine/Reflect.h"
#include "engine/World.h"
#include "framework/GameManager.h"

namespace Quarn::GenericSystems {

void CoinSpawner::Awake() { instance = this; }

void CoinSpawner::OnDestroy() {
    // Cleared only while it still points here, so another spawner that has taken over stays
    // registered.
    if (instance.Get() == this) instance = nullptr;
}

std::vector<CoinFX*> CoinSpawner::SpawnCoins(eng::Vec3 pos, int count, int _overwriteCount, bool UseWorldPos,
                                             bool useGravity) {
    std::vector<CoinFX*> coins;
    if (UseWorldPos)
        if (auto* cam = Quarn::Core::GameManager::Cam.Get()) pos = cam->WorldToScreenPoint(pos);
    const int n = _overwriteCount == -1 ? count : _overwriteCount;
    const eng::Vec3 target = CoinUITargetPos->transform()->position();
    int left = count;
    auto spawn = [&](int amount) {
        eng::GameObject* go = eng::Instantiate(*CoinFXTemplate->gameObject(), transform());
        // The template waits hidden; its copies fly.
        go->SetActive(true);
        auto* coin = go->GetComponent<CoinFX>();
        coin->Build(pos, target, amount, false, useGravity);
        coins.push_back(coin);
    };
    for (int i = 0; i < n; i++) {
        // A count of 3 over 5 coins gives 1, 1, 1, 0, 0; a count of 10 over 4 gives four ones, and
        // an extra fifth coin carries 6.
        const int amount = left > 0 ? 1 : 0;
        left -= amount;
        spawn(amount);
    }
    // Fewer coins than money: the last one carries the rest.
    if (left > 0) spawn(left);
    return coins;
}

}  // namespace Quarn::GenericSystems
