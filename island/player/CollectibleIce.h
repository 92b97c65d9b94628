// One ice cube: lies in a mine depot, rides in the player's stack or becomes part of a building.
#pragma once
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Task.h"

class CollectibleIce : public eng::Component {
public:
    // Set when the flight into the stack ends; never cleared.
    bool hasArrivedToStacks = false;
    // Optional: the puff where the cube lands or leaves; the bare test cubes have none.
    eng::Ref<eng::GameObject> poofParticle;
    eng::TaskHandle LerpToPlayerCorRef;
    float additiveHeight = 0.2f;
    // Optional: the cube's own renderer when unset; a cube with none keeps no shade.
    eng::Ref<eng::MeshRenderer> _renderer;
    static inline int BaseColor = eng::Material::PropertyToID("_BaseColor");

    static constexpr float kFlightDuration = 0.4f;

    // Flies the cube into the player's stack and adds it there.
    void LerpToPlayer();
    void SpawnParticle();

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f("hasArrivedToStacks", &CollectibleIce::hasArrivedToStacks);
        f("poofParticle", &CollectibleIce::poofParticle);
        f("additiveHeight", &CollectibleIce::additiveHeight);
        f("_renderer", &CollectibleIce::_renderer);
        f.Method("LerpToPlayer", &CollectibleIce::LerpToPlayer);
        f.Method("SpawnParticle", &CollectibleIce::SpawnParticle);
    }

private:
    eng::Task LerpToPlayerRoutine();
};
