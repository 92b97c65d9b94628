#include "island/buildings/CubeIntake.h"

#include "engine/Time.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/PaidBuilding.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"

void CubeIntake::OnTriggerEnter(eng::Collider* other) {
    if (other && other->GetComponent<PlayerTrigger>()) ifPossibleCollectableTake = true;
}

void CubeIntake::OnTriggerExit(eng::Collider* other) {
    if (other && other->GetComponent<PlayerTrigger>()) ifPossibleCollectableTake = false;
}

void CubeIntake::Update() {
    if (ifPossibleCollectableTake) {
        _icecubeReciveTimer += eng::Time::deltaTime();
        const PaidBuilding* owner = Owner();
        if (_icecubeReciveTimer > kIntakeInterval && owner && owner->CanTakeCubesFromDepot()) {
            _icecubeReciveTimer = 0;
            if (builder && builder->NeedIceCube()) GetIceCube();
        }
    }
    if (Melting() && builder) builder->MeltUpdate();
}

void CubeIntake::GetIceCube() {
    StackManager* stack = StackManager::instance.Get();
    if (!stack || !builder) return;
    CollectibleIce* cube = stack->RemoveCollectable();
    if (!cube) return;
    eng::Ref<CubeIntake> self(this);
    builder->AddHealth(cube, [self] {
        if (CubeIntake* s = self.Get()) s->OnCubeLanded();
    });
    OnCubeTaken();
}

// A building filled up again comes into service (its visitors may come).
void CubeIntake::OnCubeLanded() {
    PaidBuilding* owner = Owner();
    if (!owner || !builder || builder->CurrentHealthPercent() < FullShare() ||
        owner->currentState == E_BuildingStates::InService)
        return;
    owner->OnBuy();
}

void CubeIntake::PlayIgloRevealBuild() {
    if (builder) builder->PlayRevealAnim();
}

eng::GameObject* CubeIntake::Board() const {
    eng::Text* t = progressText.Get();
    return t ? t->gameObject() : nullptr;
}

float CubeIntake::currentHealth() const { return builder ? builder->CurrentHealthPercent() : 0.0f; }
