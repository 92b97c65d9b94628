/*
 * Keeps a rock's ice count, its melting and its label in step. RockStart builds the structure and
 * leaves it not melting; StartInServiceProgress and StopMelting then switch the melt, and the
 * label is refreshed shortly after the build and on each cube taken.
 */
#include "island/buildings/PenguinRocksBuilder.h"

#include <cmath>

#include "engine/Reflect.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/customers/PenguinRockAiManager.h"

// Halves go to the even neighbour (the default rounding mode).
std::string PenguinRocksBuilder::ProgressLabel(float h, int neededIce) {
    // The limits below compare the whole count, not its fraction: with 20 needed, 0.1 gives
    // "0/20", 3.1 gives "4/20" and 19.3 already gives "Full".
    if (std::ceil(h) >= static_cast<float>(neededIce)) return "Full";
    float v;
    if (h > 0.8f)
        v = std::ceil(h);
    else if (h < 0.2f)
        v = std::floor(h);
    else
        v = std::nearbyint(h);
    return std::to_string(static_cast<int>(v)) + "/" + std::to_string(neededIce);
}

void PenguinRocksBuilder::RockStart() {
    if (started_) return;
    started_ = true;
    builder->Build(static_cast<float>(neededIce), totalMeltTime);
    StopMelting();
    Invoke("CheckProgressText", kProgressCheckDelay, [this] { CheckProgressText(); });
}

void PenguinRocksBuilder::Start() { RockStart(); }

void PenguinRocksBuilder::StartInServiceProgress() {
    builder->StartMelt();
    PenguinRock* rock = parentPenguinRock.Get();
    if (rock && rock->penguinRockAiManager) rock->penguinRockAiManager->StartRemoveCustomerTimer();
    // Melting() reports this flag to the base class, so it has to change together with the
    // builder's own melt.
    canMelt = true;
}

void PenguinRocksBuilder::StopMelting() {
    builder->StopMelt();
    canMelt = false;
}

void PenguinRocksBuilder::CheckProgressText() {
    if (progressText) progressText->SetText(ProgressLabel(builder->currentHealth(), neededIce));
}

// Unlike ProgressLabel, this never says "Full" and rounds every count to the nearest, so 4.5 shows
// as 4.
void PenguinRocksBuilder::UpdateProgressText() {
    if (progressText)
        progressText->SetText(std::to_string(static_cast<int>(std::nearbyint(builder->currentHealth()))) + "/" +
                              std::to_string(neededIce));
}

PaidBuilding* PenguinRocksBuilder::Owner() const { return parentPenguinRock.Get(); }

// The penguins come back as soon as the cube that fills the rock is on its way.
void PenguinRocksBuilder::OnCubeTaken() {
    PenguinRock* rock = parentPenguinRock.Get();
    // Entering service calls AppearPenguins again, which restarts moves still under way.
    if (currentHealth() >= kFullShare && rock && rock->penguinManager) rock->penguinManager->AppearPenguins();
    CheckProgressText();
}
