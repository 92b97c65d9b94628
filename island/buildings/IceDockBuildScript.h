// An ice dock's ice structure with its delivery zone: takes cubes from the player's stack while the
// player stands in the zone, melts while visitors fish, and shows the count.
#pragma once
#include <string>

#include "island/buildings/CubeIntake.h"

class IceDock;

class IceDockBuildScript : public CubeIntake {
public:
    eng::Ref<IceDock> parentIceDock;
    bool canMelt = false;

    static constexpr float kProgressCheckDelay = 0.1f;
    // A landing counts as full from this share: the blocks' float healths may sum to just under 1.
    static constexpr float kFullTolerance = 1e-4f;

    // "Full", or "v/needed" rounded the dock's way: down, but to the nearest between 0.2 and 0.8.
    static std::string ProgressLabel(float h, int neededIce);

    void StartInServiceProgress();
    void StopMelting();
    void CheckProgressText();
    // The landing check: at full health within kFullTolerance.
    static bool IsFull(float share) { return share >= 1.0f - kFullTolerance; }

    void Start() override;

    template <class F> static void Reflect(F& f) {
        f("totalMeltTime", &IceDockBuildScript::totalMeltTime);
        f.Required("builder", &IceDockBuildScript::builder);
        f("neededIce", &IceDockBuildScript::neededIce);
        f.Required("parentIceDock", &IceDockBuildScript::parentIceDock);
        f("progressText", &IceDockBuildScript::progressText);
        f("ifPossibleCollectableTake", &IceDockBuildScript::ifPossibleCollectableTake);
        f("_icecubeReciveTimer", &IceDockBuildScript::_icecubeReciveTimer);
        f("canMelt", &IceDockBuildScript::canMelt);
        f.Method("StartInServiceProgress", &IceDockBuildScript::StartInServiceProgress);
        f.Method("StopMelting", &IceDockBuildScript::StopMelting);
        f.Method("CheckProgressText", &IceDockBuildScript::CheckProgressText);
        f.Method("PlayIgloRevealBuild", &IceDockBuildScript::PlayIgloRevealBuild);
        f.Method("SetNotInServiceColor", &IceDockBuildScript::SetNotInServiceColor);
        f.Method("SetInService", &IceDockBuildScript::SetInService);
        f.Method("ResetAllProgress", &IceDockBuildScript::ResetAllProgress);
    }

    void DockStart();

protected:
    PaidBuilding* Owner() const override;
    bool Melting() const override { return canMelt; }
    // The dock's own, stricter than where the intake stops (IceBuilder::kNeedBelow): only a structure
    // filled to its last cube counts, which every dock of the island reaches (its need is under 100).
    float FullShare() const override { return 1.0f - kFullTolerance; }
    void OnCubeTaken() override { CheckProgressText(); }

private:
    bool started_ = false;
};
