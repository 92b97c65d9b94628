// The framework's coin effect: coins fly across the screen and pay into the score file's money.
// The island's own code never starts it.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "island/money/CoinFX.h"

namespace Quarn::GenericSystems {

class CoinSpawner : public eng::Component {
public:
    static inline eng::Ref<CoinSpawner> instance;

    eng::Ref<CoinFX> CoinFXTemplate;
    eng::Ref<eng::GameObject> CoinUITargetPos;

    // `count` is the money paid in all; `_overwriteCount` -1 spawns one coin per unit of it.
    // Returns the coins made, in order.
    std::vector<CoinFX*> SpawnCoins(eng::Vec3 pos, int count, int _overwriteCount, bool UseWorldPos, bool useGravity);

    void Awake() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("CoinFXTemplate", &CoinSpawner::CoinFXTemplate);
        f.Required("CoinUITargetPos", &CoinSpawner::CoinUITargetPos);
    }
};

}  // namespace Quarn::GenericSystems
