// The player's body: the rigid body every zone recognises, and the speed rule.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Rigidbody.h"
#include "island/upgrades/CounterScriptableObject.h"

class PlayerTrigger : public eng::Component {
public:
    // Optional: the body's own Rigidbody when not given.
    eng::Ref<eng::Rigidbody> rb;
    float maxSpeed = 0;
    // maxSpeed on foot, kRidingSpeed on the vehicle.
    float currentSpeed = 0;
    float speedMultiplierConstant = 0.12f;
    eng::Ref<CounterScriptableObject> speedScrObj;
    eng::Ref<CounterScriptableObject> storageScrObj;
    float SPEED = 0;

    static constexpr float kRidingSpeed = 11;

    // Island start-up, right after the save file is loaded: the counters take the saved levels.
    void Init();
    void UpdateVelocity(const eng::Vec3& direction);

    void Awake() override;
    void CheckScene() const;
    void Start() override;

    template <class F> static void Reflect(F& f) {
        f("rb", &PlayerTrigger::rb);
        f("maxSpeed", &PlayerTrigger::maxSpeed);
        f("currentSpeed", &PlayerTrigger::currentSpeed);
        f("speedMultiplierConstant", &PlayerTrigger::speedMultiplierConstant);
        f.Required("speedScrObj", &PlayerTrigger::speedScrObj);
        f.Required("storageScrObj", &PlayerTrigger::storageScrObj);
    }
};
