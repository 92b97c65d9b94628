// A penguin rock's ice structure with its delivery zone: takes cubes from the player's stack while
// the player stands in the zone, melts while visitors photograph the penguins, and shows the count.
#pragma once
#include <string>

#include "island/buildings/CubeIntake.h"

class PenguinRock;

class PenguinRocksBuilder : public CubeIntake {
public:
    eng::Ref<PenguinRock> parentPenguinRock;
    bool canMelt = false;

    static constexpr float kProgressCheckDelay = 0.1f;
    // The penguins come back, and a delivered cube brings the rock into service, from this share.
    static constexpr float kFullShare = 0.99f;

    // The label for `h` cubes of `neededIce`: "Full", or "v/needed". The rock's own rounding: up
    // above 0.8, down below 0.2, halves to even between (the dock rounds down outside 0.2..0.8).
    static std::string ProgressLabel(float h, int neededIce);

    void StartInServiceProgress();
    void StopMelting();
    void CheckProgressText();
    void UpdateProgressText();

    void Start() override;

    template <class F> static void Reflect(F& f) {
        f("totalMeltTime", &PenguinRocksBuilder::totalMeltTime);
        f.Required("builder", &PenguinRocksBuilder::builder);
        f("neededIce", &PenguinRocksBuilder::neededIce);
        f.Required("parentPenguinRock", &PenguinRocksBuilder::parentPenguinRock);
        f("progressText", &PenguinRocksBuilder::progressText);
        f("ifPossibleCollectableTake", &PenguinRocksBuilder::ifPossibleCollectableTake);
        f("_icecubeReciveTimer", &PenguinRocksBuilder::_icecubeReciveTimer);
        f("canMelt", &PenguinRocksBuilder::canMelt);
        f.Method("StartInServiceProgress", &PenguinRocksBuilder::StartInServiceProgress);
        f.Method("StopMelting", &PenguinRocksBuilder::StopMelting);
        f.Method("CheckProgressText", &PenguinRocksBuilder::CheckProgressText);
        f.Method("UpdateProgressText", &PenguinRocksBuilder::UpdateProgressText);
        f.Method("PlayIgloRevealBuild", &PenguinRocksBuilder::PlayIgloRevealBuild);
        f.Method("SetNotInServiceColor", &PenguinRocksBuilder::SetNotInServiceColor);
        f.Method("SetInService", &PenguinRocksBuilder::SetInService);
        f.Method("ResetAllProgress", &PenguinRocksBuilder::ResetAllProgress);
    }

    // Builds the structure full, once (the rock's start-up may need it before this starts).
    void RockStart();

protected:
    PaidBuilding* Owner() const override;
    bool Melting() const override { return canMelt; }
    float FullShare() const override { return kFullShare; }
    void OnCubeTaken() override;

private:
    bool started_ = false;
};
