// An ice dock's ice structure with its delivery zone: takes cubes from the player's stack while the
// player stands in the zone, melts while visitors fish, and shows the count.
#pragma once
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

class IceBuilder;
class IceDock;

class IceDockBuildScript : public eng::Component {
public:
    float totalMeltTime = 0;
    eng::Ref<IceBuilder> builder;
    int neededIce = 0;
    eng::Ref<IceDock> parentIceDock;
    eng::Ref<eng::Text> progressText;
    bool ifPossibleCollectableTake = false;
    float _icecubeReciveTimer = 0;
    bool canMelt = false;

    static constexpr float kIntakeInterval = 0.1f;
    static constexpr float kProgressCheckDelay = 0.1f;
    // A landing counts as full from this share: the blocks' float healths may sum to just under 1.
    static constexpr float kFullTolerance = 1e-4f;

    static std::string ProgressLabel(float h, int neededIce);

    void StartInServiceProgress();
    void StopMelting();
    void CheckProgressText();
    void PlayIgloRevealBuild();
    float currentHealth() const;
    void SetNotInServiceColor() {}
    void SetInService() {}
    void ResetAllProgress() {}
    void GetIceCube();
    // The landing check: at full health within kFullTolerance.
    static bool IsFull(float share) { return share >= 1.0f - kFullTolerance; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f("totalMeltTime", &IceDockBuildScript::totalMeltTime);
        f("builder", &IceDockBuildScript::builder);
        f("neededIce", &IceDockBuildScript::neededIce);
        f("parentIceDock", &IceDockBuildScript::parentIceDock);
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

private:
    void OnCubeLanded();
    bool started_ = false;
};
