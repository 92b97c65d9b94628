// One igloo level: its ice structure, the cube intake from the player's stack while the player is in
// the level's delivery zone, and the delay between a visitor lying down and the fire.
#pragma once
#include "engine/Task.h"
#include "island/buildings/CubeIntake.h"

class Iglo;

class IgloBuildScript : public CubeIntake {
public:
    eng::Ref<Iglo> ParentIglo;
    // The label's holder; shown while the level takes cubes.
    eng::Ref<eng::GameObject> progressImage;
    eng::TaskHandle meltDelay;

    static constexpr float kMeltDelay = 1.5f;
    static constexpr float kProgressCheckDelay = 0.2f;

    // A visitor reached its place: (re)starts the delay after which the fire is lit.
    void StartInServiceProgress();
    // Fire out, structure stops; a pending melt delay is dropped with it.
    void StopMelting();
    void UpdateProgressText();
    void CheckProgressTextVisibility();
    void UnhideProgressImage();
    // An igloo level shows its board only while it takes cubes.
    eng::GameObject* Board() const override;

    // What a visit in progress holds in a level, handed over when the igloo switches level.
    struct Service {
        float delayLeft = -1;  // seconds of the melt delay still to wait; below 0: none pending
        bool melting = false;
        bool fire = false;
    };
    // Takes the visit out of this (still shown) level: its delay and melting stop here.
    Service TakeService();
    // Carries it on in this (newly shown) level.
    void ResumeService(const Service& s);

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f("totalMeltTime", &IgloBuildScript::totalMeltTime);
        f.Required("builder", &IgloBuildScript::builder);
        f("neededIce", &IgloBuildScript::neededIce);
        f.Required("ParentIglo", &IgloBuildScript::ParentIglo);
        f("progressText", &IgloBuildScript::progressText);
        f("progressImage", &IgloBuildScript::progressImage);
        f("ifPossibleCollectableTake", &IgloBuildScript::ifPossibleCollectableTake);
        f("_icecubeReciveTimer", &IgloBuildScript::_icecubeReciveTimer);
        f.Method("StartInServiceProgress", &IgloBuildScript::StartInServiceProgress);
        f.Method("StopMelting", &IgloBuildScript::StopMelting);
        f.Method("UpdateProgressText", &IgloBuildScript::UpdateProgressText);
        f.Method("CheckProgressTextVisibility", &IgloBuildScript::CheckProgressTextVisibility);
        f.Method("UnhideProgressImage", &IgloBuildScript::UnhideProgressImage);
        f.Method("PlayIgloRevealBuild", &IgloBuildScript::PlayIgloRevealBuild);
        f.Method("SetNotInServiceColor", &IgloBuildScript::SetNotInServiceColor);
        f.Method("SetInService", &IgloBuildScript::SetInService);
        f.Method("ResetAllProgress", &IgloBuildScript::ResetAllProgress);
    }

    // Builds the structure full, once, when the level first comes up (or first needs it).
    void LevelStart();

protected:
    PaidBuilding* Owner() const override;
    bool Melting() const override;
    // Full is where the structure stops taking cubes: one cube short of the total can already be
    // there, and the float sum of the blocks may sit a hair below it.
    float FullShare() const override;
    void OnCubeTaken() override;

private:
    void StartMeltDelay(float seconds);
    eng::Task MeltDelayRoutine(float seconds);
    bool levelStarted_ = false;
    double meltDelayEndsAt_ = -1;  // game time at which the pending delay ends; below 0: none
};
