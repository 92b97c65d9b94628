// A penguin rock's ice structure with its delivery zone: takes cubes from the player's stack while
// the player stands in the zone, melts while visitors photograph the penguins, and shows the count.
#pragma once
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

class IceBuilder;
class PenguinRock;

class PenguinRocksBuilder : public eng::Component {
public:
    float totalMeltTime = 0;
    eng::Ref<IceBuilder> builder;
    int neededIce = 0;
    eng::Ref<PenguinRock> parentPenguinRock;
    eng::Ref<eng::Text> progressText;
    bool ifPossibleCollectableTake = false;
    float _icecubeReciveTimer = 0;
    bool canMelt = false;

    static constexpr float kIntakeInterval = 0.1f;
    static constexpr float kProgressCheckDelay = 0.1f;
    // The penguins come back, and a delivered cube brings the rock into service, from this share.
    static constexpr float kFullShare = 0.99f;

    // The label for `h` cubes of `neededIce`: "Full", or "v/needed".
    static std::string ProgressLabel(float h, int neededIce);

    void StartInServiceProgress();
    void StopMelting();
    void CheckProgressText();
    void UpdateProgressText();
    void PlayIgloRevealBuild();
    float currentHealth() const;
    void SetNotInServiceColor() {}
    void SetInService() {}
    void ResetAllProgress() {}
    void GetIceCube();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f("totalMeltTime", &PenguinRocksBuilder::totalMeltTime);
        f("builder", &PenguinRocksBuilder::builder);
        f("neededIce", &PenguinRocksBuilder::neededIce);
        f("parentPenguinRock", &PenguinRocksBuilder::parentPenguinRock);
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

private:
    void OnCubeLanded();
    bool started_ = false;
};
