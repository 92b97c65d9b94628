#include "island/buildings/Iglo.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/customers/IgloAiManager.h"
#include "island/save/IgloManager.h"
#include "island/upgrades/UpgradeManagerSelecter.h"

// A level out of the list (a save from a scene with more types) falls back to the nearest one.
void Iglo::BeforeRestore() {
    if (!iglos.empty()) currentLevel = std::clamp(currentLevel, 0, static_cast<int>(iglos.size()) - 1);
}

void Iglo::AfterRestore() {
    if (UpgradeManagerSelecter* selector = _upgradeManagerSelecter.Get()) selector->Init(igloTypes, currentLevel);
    CheckCurrentLevelIglo();
}

// The body is hidden only while the igloo is not bought; the fire burns only while visitors lie by it.
void Iglo::ShowState(E_BuildingStates state) {
    if (igloMesh && state != E_BuildingStates::Melted) igloMesh->SetActive(state != E_BuildingStates::UnBuildable);
    if (state == E_BuildingStates::Melted && inServiceProgressBarImage) {
        inServiceProgressBarImage->fillAmount = 0;
        inServiceProgressBarImage->gameObject()->SetActive(false);
    }
    ExtinguishFire();
    if (state != E_BuildingStates::InService) return;
    if (inServiceProgressBarImage) inServiceProgressBarImage->gameObject()->SetActive(true);
    if (buildProgressBarImage) buildProgressBarImage->fillAmount = 0;
}

void Iglo::QuitVisitors() { igloAiManager->ForceQuitAllCustomers(); }

IgloBuildScript* Iglo::CurrentLevel() const {
    if (currentLevel < 0 || currentLevel >= static_cast<int>(iglos.size())) return nullptr;
    return iglos[static_cast<size_t>(currentLevel)].Get();
}

void Iglo::CheckCurrentLevelIglo() {
    IgloBuildScript* from = shownLevel_.Get();
    IgloBuildScript* to = CurrentLevel();
    // A visit in progress moves with the switch (its delay, melting and fire), so the group inside
    // is still released and paid; hiding the old level alone would drop its pending delay.
    IgloBuildScript::Service visit;
    const bool carry = from && to && from != to && from->gameObject()->activeInHierarchy();
    if (carry) visit = from->TakeService();
    for (auto& level : iglos)
        if (level && level.Get() != to) level->gameObject()->SetActive(false);
    if (to) {
        to->gameObject()->SetActive(true);
        to->LevelStart();
        if (carry) to->ResumeService(visit);
    }
    shownLevel_ = to;
    igloAiManager->UpdateLevelDefaults();
}

void Iglo::SetCurrentLevel(int level, bool buy) {
    currentLevel = level;
    MarkDirty();
    CheckCurrentLevelIglo();
    if (buy)
        if (IgloBuildScript* shown = CurrentLevel()) shown->PlayIgloRevealBuild();
}

// The shown level rises out of the ground with the last payment.
void Iglo::OnPaidOff() {
    if (IgloBuildScript* shown = CurrentLevel()) shown->PlayIgloRevealBuild();
}

void Iglo::IgniteFire() {
    if (fireRoot) fireRoot->SetActive(true);
}

void Iglo::ExtinguishFire() {
    if (fireRoot) fireRoot->SetActive(false);
}

bool Iglo::IsFireIgnited() const { return fireRoot && fireRoot->activeSelf(); }

void Iglo::MarkDirty() { parentManager->MarkDirty(this); }

PaidBuilding::Visitors Iglo::VisitorsInside() const { return {igloAiManager->customersInIglo, igloAiManager->sitPoints}; }
