// One worker penguin of a mine: drives its animator from the mine's levels, and turns the work
// clip's cutting moment ("SpawnIceCube") into a cube for the mine's depot.
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

class IceMine;
class IceMineCollectableSpawner;

class WorkerAnimatorController : public eng::Component, public eng::AnimationEventReceiver {
public:
    static inline int Walk = eng::Animator::StringToHash("movementState");
    static inline int WorkSpeed = eng::Animator::StringToHash("workSpeed");

    eng::Ref<eng::Animator> animator;
    eng::Ref<IceMine> ownerIcemine;
    eng::Ref<IceMineCollectableSpawner> imcs;
    // Where a cut cube appears: the tip of the worker's tool (optional: the worker itself).
    eng::Ref<eng::Transform> kurek;

    // 0 idle, 1 working.
    void ChangeMovementState(int state);
    // "workSpeed" from the mine's speed level: 1.5 at level 1 up to 8 at level 8, unclamped.
    void UpdateSpeed();
    void SpawnIceCube();
    static float WorkSpeedFor(int speedLevel);

    void OnAnimationEvent(const std::string& name) override;
    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f.Required("animator", &WorkerAnimatorController::animator);
        f.Required("ownerIcemine", &WorkerAnimatorController::ownerIcemine);
        f.Required("imcs", &WorkerAnimatorController::imcs);
        f("kurek", &WorkerAnimatorController::kurek);
        f.Method("UpdateSpeed", &WorkerAnimatorController::UpdateSpeed);
        f.Method("SpawnIceCube", &WorkerAnimatorController::SpawnIceCube);
    }
};
