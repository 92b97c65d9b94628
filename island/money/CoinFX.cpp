/*
 * Moves one coin in two phases and pays its amount on arrival. Build sets the start, the random
 * push and the wait. Update lets the coin drift until the wait runs out, then interpolates it to
 * the target, shrinks it and adds AddAmount to the saved money. Build has to come before the first
 * Update, which relies on its target and delay.
 */
#include "island/money/CoinFX.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/SaveLoadSystem.h"

namespace Quarn::GenericSystems {

namespace {
constexpr float kGravity = 5.5f;       // screen units per frame, per second
constexpr float kFlightRate = 2;       // the flight to the target takes 0.5 s
constexpr float kShrinkFrom = 0.85f;   // share of the flight after which the coin shrinks
constexpr float kEndScale = 0.35f;
}  // namespace

void CoinFX::Build(eng::Vec3 pos, eng::Vec3 target, int addAmount, bool spread, bool useGravity) {
    AddAmount = addAmount;
    targetPos = target;
    startpos = pos;
    const float r = spread ? 2.0f : 1.0f;
    const float r1 = eng::Random::Range(-r, r);
    const float r2 = eng::Random::Range(-r, r);
    Vel = 2.0f * eng::Vec2(r1, r2);
    transform()->SetPosition(pos);
    delay = eng::Random::Range(0.25f, 0.75f);
    // Without gravity there is no burst: a delay of 0 starts the flight on the first Update.
    if (!useGravity) {
        delay = 0;
        Vel = eng::Vec2(0, 0);
    }
}

void CoinFX::Update() {
    const float dt = eng::Time::deltaTime();
    eng::Transform* t = transform();
    delay -= dt;
    if (delay > 0) {
        // The burst moves per frame, not per second.
        Vel.y -= kGravity * dt;
        t->SetPosition(t->position() + eng::Vec3(Vel.x, Vel.y, 0));
        return;
    }
    // The burst has carried the coin away from Build's position, so the flight's start is taken
    // here, once.
    if (!startPosSet) {
        startpos = t->position();
        startPosSet = true;
    }
    animTimer += kFlightRate * dt;
    t->SetPosition(startpos + (targetPos - startpos) * std::clamp(animTimer, 0.0f, 1.0f));
    if (animTimer > kShrinkFrom) {
        // At animTimer 0.925, half-way through the shrink, s is 1 - 0.65 * 0.5 = 0.675.
        const float s = 1 + (kEndScale - 1) * ((animTimer - kShrinkFrom) / (1 - kShrinkFrom));
        t->localScale = eng::Vec3(std::clamp(s, kEndScale, 1.0f));
    }
    if (animTimer > 1) {
        if (auto* score = SaveLoadSystem::instance.get()) score->CurrentPlayerMoney(score->CurrentPlayerMoney() + AddAmount);
        eng::Destroy(gameObject());
        SetEnabled(false);
    }
}

}  // namespace Quarn::GenericSystems
