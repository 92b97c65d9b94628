// One coin of the framework's coin effect: a short burst, then a flight to the coin target that
// pays into the score file's money.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace Quarn::GenericSystems {

class CoinFX : public eng::Component {
public:
    int AddAmount = 0;
    eng::Vec3 targetPos{0, 0, 0};
    eng::Vec3 startpos{0, 0, 0};
    eng::Vec2 Vel{0, 0};
    float animTimer = 0;
    float delay = 0;
    bool startPosSet = false;

    void Build(eng::Vec3 pos, eng::Vec3 target, int addAmount, bool spread, bool useGravity);

    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("AddAmount", &CoinFX::AddAmount);
        f("targetPos", &CoinFX::targetPos);
        f("startpos", &CoinFX::startpos);
        f("Vel", &CoinFX::Vel);
        f("animTimer", &CoinFX::animTimer);
        f("delay", &CoinFX::delay);
        f("startPosSet", &CoinFX::startPosSet);
    }
};

}  // namespace Quarn::GenericSystems
