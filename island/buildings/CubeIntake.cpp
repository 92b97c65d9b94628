/*
 * Moves cubes from the player's stack into the structure while the player's trigger is inside the
 * zone, and drives the melting. Each cube goes through GetIceCube to the builder, whose landing
 * callback comes back to OnCubeLanded and may put the building into service.
 */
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
        _icecubeReciveTimer.Count();
        // The restart below happens even when no cube is needed, so the need is asked again only
        // after another interval.
        if (_icecubeReciveTimer.Due(kIntakeInterval) && Owner()->CanTakeCubesFromDepot()) {
            _icecubeReciveTimer.Restart(kIntakeInterval);
            if (builder->NeedIceCube()) GetIceCube();
        }
    }
    // Melting does not depend on the player being in the zone.
    if (Melting()) builder->MeltUpdate();
}

void CubeIntake::GetIceCube() {
    StackManager* stack = StackManager::instance.Get();
    if (!stack) return;
    CollectibleIce* cube = stack->RemoveCollectable();
    if (!cube) return;
    // The cube lands later, when this component may be gone, so the callback goes through a
    // reference it can test.
    eng::Ref<CubeIntake> self(this);
    builder->AddHealth(cube, [self] {
        if (CubeIntake* s = self.Get()) s->OnCubeLanded();
    });
    OnCubeTaken();
}

// A building filled up again comes into service (its visitors may come).
void CubeIntake::OnCubeLanded() {
    PaidBuilding* owner = Owner();
    // Once the building is in service, further landings must not call OnBuy again.
    if (builder->CurrentHealthPercent() < FullShare() || owner->currentState == E_BuildingStates::InService) return;
    owner->OnBuy();
}

void CubeIntake::PlayIgloRevealBuild() { builder->PlayRevealAnim(); }

eng::GameObject* CubeIntake::Board() const {
    eng::Text* t = progressText.Get();
    return t ? t->gameObject() : nullptr;
}

float CubeIntake::currentHealth() const { return builder->CurrentHealthPercent(); }
