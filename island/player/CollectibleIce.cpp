#include "island/player/CollectibleIce.h"

#include <cmath>

#include "engine/Random.h"
#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/player/StackManager.h"

namespace {
// The flight's target rises up to this far above the slot and falls back as the cube closes in.
constexpr float kArcHeight = 3;
constexpr float kArcFrequency = 8;  // radians per second of flight
}  // namespace

void CollectibleIce::Awake() {
    if (!_renderer) _renderer = GetComponent<eng::MeshRenderer>();
    // Cubes differ slightly in shade; alpha is scaled too.
    if (_renderer) {
        const float k = eng::Random::Range(0.75f, 0.9f);
        _renderer->material.SetColor(BaseColor, eng::Color(k, k, k, k));
    }
}

void CollectibleIce::LerpToPlayer() {
    eng::Tweens::Kill(gameObject());
    StopTask(LerpToPlayerCorRef);
    // The first step runs now, before the cube joins the list, so it aims at the next free slot.
    LerpToPlayerCorRef = StartTask(LerpToPlayerRoutine());
    if (auto* stack = StackManager::instance.Get()) stack->AddCollectable(this);
}

eng::Task CollectibleIce::LerpToPlayerRoutine() {
    eng::Transform* t = transform();
    const eng::Vec3 startPos = t->position();
    const eng::Quat startRot = t->rotation();
    StackManager* stack = StackManager::instance.Get();
    const float below = stack ? static_cast<float>(stack->collectables.size()) : 0.0f;
    const eng::Vec3 h = eng::Vec3(0, 1, 0) * (additiveHeight * below);
    float timer = 0;
    float arc = 0;
    for (;;) {
        stack = StackManager::instance.Get();
        if (!stack) co_return;
        eng::Transform* point = stack->stackPoint.Get();
        const eng::Vec3 target = point->position() + h + eng::Vec3(0, kArcHeight * arc, 0);
        const float k = eng::Clamp01(timer / kFlightDuration);
        t->SetPosition(eng::Lerp(startPos, target, k));
        t->SetRotation(eng::Nlerp(startRot, point->rotation(), k));
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
        if (timer >= kFlightDuration) break;
        arc = std::sin(kArcFrequency * timer);
    }
    stack = StackManager::instance.Get();
    if (!stack) co_return;
    t->SetPosition(stack->stackPoint->position() + h);
    t->SetRotation(stack->stackPoint->rotation());
    if (stack->stacks) t->SetParent(stack->stacks.Get(), true);
    hasArrivedToStacks = true;
    SpawnParticle();
    Quarn::Genericsystems::Heptic::PlayHeptic(eng::HapticPreset::SoftImpact);
    eng::Sound::Play("cube_stack");
}

void CollectibleIce::SpawnParticle() {
    if (!poofParticle) return;
    // Effect templates wait hidden in the scene; the copy plays and removes itself.
    eng::Instantiate(*poofParticle, transform()->position(), eng::Identity())->SetActive(true);
}
