#include "island/buildings/IceDockBuildScript.h"

#include <cmath>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/IceDock.h"
#include "island/customers/IceDockAiManager.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"

std::string IceDockBuildScript::ProgressLabel(float h, int neededIce) {
    if (std::ceil(h) >= static_cast<float>(neededIce)) return "Full";
    const float v = (h >= 0.2f && h <= 0.8f) ? std::nearbyint(h) : std::floor(h);
    return std::to_string(static_cast<int>(v)) + "/" + std::to_string(neededIce);
}

void IceDockBuildScript::DockStart() {
    if (started_) return;
    started_ = true;
    if (builder) builder->Build(static_cast<float>(neededIce), totalMeltTime);
    StopMelting();
    Invoke("CheckProgressText", kProgressCheckDelay, [this] { CheckProgressText(); });
}

void IceDockBuildScript::Start() { DockStart(); }

void IceDockBuildScript::StartInServiceProgress() {
    if (builder) builder->StartMelt();
    IceDock* dock = parentIceDock.Get();
    if (dock && dock->iceDockAiManager) dock->iceDockAiManager->StartCustomerleaveTimer();
    canMelt = true;
}

void IceDockBuildScript::StopMelting() {
    if (builder) builder->StopMelt();
    canMelt = false;
}

void IceDockBuildScript::CheckProgressText() {
    if (progressText && builder) progressText->SetText(ProgressLabel(builder->currentHealth(), neededIce));
}

void IceDockBuildScript::PlayIgloRevealBuild() {
    if (builder) builder->PlayRevealAnim();
}

float IceDockBuildScript::currentHealth() const { return builder ? builder->CurrentHealthPercent() : 0.0f; }

void IceDockBuildScript::Update() {
    IceDock* dock = parentIceDock.Get();
    if (ifPossibleCollectableTake) {
        _icecubeReciveTimer += eng::Time::deltaTime();
        if (_icecubeReciveTimer > kIntakeInterval && dock && dock->CanTakeCubesFromDepot()) {
            _icecubeReciveTimer = 0;
            if (builder && builder->NeedIceCube()) GetIceCube();
        }
    }
    if (canMelt && builder) builder->MeltUpdate();
}

void IceDockBuildScript::GetIceCube() {
    StackManager* stack = StackManager::instance.Get();
    if (!stack || !builder) return;
    CollectibleIce* cube = stack->RemoveCollectable();
    if (!cube) return;
    eng::Ref<IceDockBuildScript> self(this);
    builder->AddHealth(cube, [self] {
        if (IceDockBuildScript* b = self.Get()) b->OnCubeLanded();
    });
    CheckProgressText();
}

void IceDockBuildScript::OnCubeLanded() {
    IceDock* dock = parentIceDock.Get();
    if (!dock || !IsFull(currentHealth()) || dock->currentState == E_IceDockStates::InService) return;
    dock->OnBuy();
}

void IceDockBuildScript::OnTriggerEnter(eng::Collider* other) {
    if (other && other->GetComponent<PlayerTrigger>()) ifPossibleCollectableTake = true;
}

void IceDockBuildScript::OnTriggerExit(eng::Collider* other) {
    if (other && other->GetComponent<PlayerTrigger>()) ifPossibleCollectableTake = false;
}
