/*
 * Ties the shared building states to a dock's own objects: what is drawn, which visitors are sent
 * away and which registry hears of a change.
 */
#include "island/buildings/IceDock.h"

#include "engine/Reflect.h"
#include "island/customers/IceDockAiManager.h"
#include "island/save/IceDockManager.h"

// The gear shows only while the dock serves.
void IceDock::ShowState(E_BuildingStates state) {
    // Melted leaves the body as the previous state set it.
    if (iceDockMesh && state != E_BuildingStates::Melted) iceDockMesh->SetActive(state != E_BuildingStates::UnBuildable);
    if (oltaRoot) oltaRoot->SetActive(state == E_BuildingStates::InService);
}

void IceDock::QuitVisitors() { iceDockAiManager->ForceQuitallCustomers(); }

void IceDock::MarkDirty() { parentManager->MarkDirty(this); }

PaidBuilding::Visitors IceDock::VisitorsInside() const { return {iceDockAiManager->customersInside, iceDockAiManager->sitPoints}; }
