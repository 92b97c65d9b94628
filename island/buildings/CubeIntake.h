// What the igloo's levels, the rock's and the dock's ice structures share: the structure (IceBuilder)
// with its count label, the cube intake from the player's stack while the player stands in the
// delivery zone (one cube every kIntakeInterval while the structure needs one and its building takes
// cubes), the melt step while it serves, and the landing that brings a building back into service.
// A kind says whose structure it is, when it melts and what its label shows.
#pragma once
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/PeriodTimer.h"
#include "engine/UI.h"

class IceBuilder;
class PaidBuilding;

class CubeIntake : public eng::Component {
public:
    // Seconds; also how long a group of visitors stays.
    float totalMeltTime = 0;
    // Required, like the building it belongs to (declared with f.Required by each kind).
    eng::Ref<IceBuilder> builder;
    // Cubes that fill the structure: its full health.
    int neededIce = 0;
    // Optional: the count shown above the delivery zone.
    eng::Ref<eng::Text> progressText;
    bool ifPossibleCollectableTake = false;
    // Not reset on entering or leaving, and counting on while the building is not bought.
    eng::PeriodTimer _icecubeReciveTimer{eng::DueWhen::Passed};

    static constexpr float kIntakeInterval = 0.1f;

    void PlayIgloRevealBuild();
    // The structure's share of full health.
    float currentHealth() const;
    void SetNotInServiceColor() {}
    void SetInService() {}
    void ResetAllProgress() {}
    // One intake step: the top cube of the player's stack into the structure.
    void GetIceCube();
    // What a person sees of the count: the label's holder, or the label (null without one).
    virtual eng::GameObject* Board() const;

    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

protected:
    // The building the structure belongs to (null when the scene gives none).
    virtual PaidBuilding* Owner() const = 0;
    virtual bool Melting() const = 0;
    // At or above this share a landing counts as full.
    virtual float FullShare() const = 0;
    // A cube left the stack for the structure (the label, the rock's penguins).
    virtual void OnCubeTaken() {}

private:
    void OnCubeLanded();
};
