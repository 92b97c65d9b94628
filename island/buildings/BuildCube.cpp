#include "island/buildings/BuildCube.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/Tween.h"

void BuildCube::Awake() {
    Renderer();
    startLocalPos = transform()->localPosition;
}

// The structure may build its blocks before they came up (a level shown for the first time wakes
// its own object before its children), so the renderer is also taken on first need.
eng::MeshRenderer* BuildCube::Renderer() {
    if (!_myMaterial) _myMaterial = GetComponent<eng::MeshRenderer>();
    return _myMaterial.Get();
}

void BuildCube::Build(float MaxHealth, bool buttom, bool disableGO) {
    _disableGameObjectOnMelt = disableGO;
    amIButtom = buttom;
    _maxHealth = health = MaxHealth;
    UpdateMesh();
}

void BuildCube::SetMaxHealth(float val) {
    _maxHealth = health = val;
    UpdateMesh();
}

bool BuildCube::AddHealth(float& addHealth) {
    if (health >= _maxHealth) {
        UpdateMesh();
        return false;
    }
    if (health + addHealth > _maxHealth) {
        addHealth = health + addHealth - _maxHealth;
        health = _maxHealth;
        for (auto& d : OnStartMeltingDisableObjects)
            if (d) d->SetActive(true);
        gameObject()->SetActive(true);
        UpdateMesh();
        return true;
    }
    health += addHealth;
    addHealth = 0;
    // Decorations come back only with a block filled past full, above.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    UpdateMesh();
    return true;
}

void BuildCube::PlayRefillAnim(float delay) {
    if (playingRefillAnim) return;
    playingRefillAnim = true;
    eng::Transform* t = transform();
    const eng::Vec3 out = t->position() + t->forward() * kWobbleDistance;
    eng::Tweens::Move(t, out, kWobbleDuration)
        .SetDelay(delay)
        .SetLoops(2, eng::LoopType::Yoyo)
        .OnComplete([this] {
            transform()->localPosition = startLocalPos;
            playingRefillAnim = false;
        });
}

void BuildCube::StartMelt() { FadeFire(1); }
void BuildCube::StopMelting() { FadeFire(0); }

// A fade still running in the other direction gives way, so the newest one sets the look.
void BuildCube::FadeFire(float to) {
    eng::MeshRenderer* r = Renderer();
    if (!r) return;
    fireTween_.Kill();
    fireTween_ = r->DoFloat("_Fire", to, kFireFade);
}

void BuildCube::MeltUpdate() {
    if (health <= 0) return;
    if (!OnStartMeltingDisableObjects.empty() && OnStartMeltingDisableObjects[0] &&
        OnStartMeltingDisableObjects[0]->activeSelf())
        for (auto& d : OnStartMeltingDisableObjects)
            if (d) d->SetActive(false);
    health -= _meltSpeed * eng::Time::deltaTime();
    if (health <= 0) health = 0;
    UpdateMesh();
    // The bottom layer stays, so the building's footprint shows even when melted away.
    if (health == 0 && !amIButtom && _disableGameObjectOnMelt) gameObject()->SetActive(false);
}

void BuildCube::UpdateMesh() {
    eng::MeshRenderer* r = Renderer();
    if (!r) return;
    const float floor = amIButtom ? kBottomMeltFloor : 0.0f;
    const float share = _maxHealth > 0 ? health / _maxHealth : 0.0f;
    r->material.SetFloat(Melt, 1 - std::clamp(share, floor, 1.0f));
}
