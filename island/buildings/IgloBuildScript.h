// One igloo level: its ice structure, the cube intake from the player's stack while the player is in
// the level's delivery zone, and the delay between a visitor lying down and the fire.
#pragma once
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/UI.h"

class IceBuilder;
class Iglo;

class IgloBuildScript : public eng::Component {
public:
    // Seconds; also how long a group of visitors stays.
    float totalMeltTime = 0;
    eng::Ref<IceBuilder> builder;
    // Cubes that fill this level: its full health.
    int neededIce = 0;
    eng::Ref<Iglo> ParentIglo;
    eng::Ref<eng::Text> progressText;
    // The label's holder; shown while the level takes cubes.
    eng::Ref<eng::GameObject> progressImage;
    bool ifPossibleCollectableTake = false;
    float _icecubeReciveTimer = 0;
    eng::TaskHandle meltDelay;

    static constexpr float kIntakeInterval = 0.1f;
    static constexpr float kMeltDelay = 1.5f;
    static constexpr float kProgressCheckDelay = 0.2f;

    // A visitor reached its place: (re)starts the delay after which the fire is lit.
    void StartInServiceProgress();
    // Fire out, structure stops; a pending melt delay is dropped with it.
    void StopMelting();
    void UpdateProgressText();
    void CheckProgressTextVisibility();
    void UnhideProgressImage();
    void PlayIgloRevealBuild();
    // The structure's share of full health.
    float currentHealth() const;
    void SetNotInServiceColor() {}
    void SetInService() {}
    void ResetAllProgress() {}
    // One intake step: the top cube of the player's stack into the structure.
    void GetIceCube();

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
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f("totalMeltTime", &IgloBuildScript::totalMeltTime);
        f("builder", &IgloBuildScript::builder);
        f("neededIce", &IgloBuildScript::neededIce);
        f("ParentIglo", &IgloBuildScript::ParentIglo);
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

private:
    void StartMeltDelay(float seconds);
    eng::Task MeltDelayRoutine(float seconds);
    void OnCubeLanded();
    bool levelStarted_ = false;
    double meltDelayEndsAt_ = -1;  // game time at which the pending delay ends; below 0: none
};
