/*
 * Turns a rock's state into what the scene shows: the base class enters a state and calls
 * ShowState, which switches the body mesh and the troop object and has the troop manager bring the
 * penguins on or send them off. Sending visitors out and marking the record are passed on to the
 * visitor manager and the registry.
 */
#include "island/buildings/PenguinRock.h"

#include "engine/Reflect.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/save/PenguinRockManager.h"

void PenguinRock::Awake() {
    PaidBuilding::Awake();
    NoteHoldPointDefault();
}

void PenguinRock::Start() { NoteHoldPointDefault(); }

// Noted before the first state entry, which may come from the registry before this rock's Start.
void PenguinRock::NoteHoldPointDefault() {
    // Only the first call with a hold point counts, so later calls cannot replace the noted
    // position with one the point was moved to since.
    if (holdPointNoted_ || !penguinHoldPoint) return;
    penguinHoldPointDefault = penguinHoldPoint->localPosition;
    holdPointNoted_ = true;
}

// A rock not bought yet has no penguins to show: they would stand on the empty ground.
void PenguinRock::ShowTroop(bool show) { penguinManager->gameObject()->SetActive(show); }

void PenguinRock::ShowState(E_BuildingStates state) {
    switch (state) {
        case E_BuildingStates::UnBuildable:
            if (penguinRockMesh) penguinRockMesh->SetActive(false);
            ShowTroop(false);
            break;
        case E_BuildingStates::Building:
            if (penguinRockMesh) penguinRockMesh->SetActive(true);
            ShowTroop(true);
            break;
        case E_BuildingStates::InService:
            NoteHoldPointDefault();
            if (penguinRockMesh) penguinRockMesh->SetActive(true);
            if (penguinHoldPoint) penguinHoldPoint->localPosition = penguinHoldPointDefault;
            ShowTroop(true);
            penguinManager->AppearPenguins();
            break;
        case E_BuildingStates::Melted:
            // The mesh and the troop object keep their setting, so the troop is not switched off
            // before its penguins have jumped away.
            penguinManager->HidePenguins();
            break;
    }
}

void PenguinRock::QuitVisitors() { penguinRockAiManager->ForceQuitallCustomers(); }

void PenguinRock::MarkDirty() { parentManager->MarkDirty(this); }

PaidBuilding::Visitors PenguinRock::VisitorsInside() const { return {penguinRockAiManager->customers, penguinRockAiManager->sitpoints}; }
