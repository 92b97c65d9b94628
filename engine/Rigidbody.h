// A body that moves on the ground plane under physics. Its velocity's y is kept as set but never
// simulated: the game never moves vertically under physics. Rotation is frozen; code turns it.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace eng {

class Rigidbody : public Component {
public:
    // Set before the physics step; after the step x and z hold what the body really did (zero
    // against a wall it pushes into).
    Vec3 velocity{0, 0, 0};
    // Moved only by code (its transform); still lets its colliders meet triggers.
    bool isKinematic = false;

    template <class F> static void Reflect(F& f) {
        f("velocity", &Rigidbody::velocity);
        f("isKinematic", &Rigidbody::isKinematic);
    }

    void Awake() override;
    void OnEnable() override;
};

}  // namespace eng
