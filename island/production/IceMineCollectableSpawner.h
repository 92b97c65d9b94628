// Makes the cubes of one mine: a worker's cut, or a saved cube rebuilt at start-up.
#pragma once
#include "engine/GameObject.h"

class IceMine;
class IceMineDepot;
class CollectibleIce;

class IceMineCollectableSpawner : public eng::Component {
public:
    eng::Ref<IceMineDepot> iceMineDepot;
    eng::Ref<IceMine> parentIceMine;
    // Waits hidden in the scene; every cube is a shown copy of it.
    eng::Ref<CollectibleIce> collectableToSpawn;

    // A cut at `pos` (the worker's tool); dropped while the depot is full.
    void SpawnCollectable(eng::Transform* pos);
    // One restored cube, straight into its depot place.
    void SpawnSavedCollectables();

    template <class F> static void Reflect(F& f) {
        f.Required("iceMineDepot", &IceMineCollectableSpawner::iceMineDepot);
        f.Required("parentIceMine", &IceMineCollectableSpawner::parentIceMine);
        f.Required("collectableToSpawn", &IceMineCollectableSpawner::collectableToSpawn);
    }

private:
    CollectibleIce* MakeCube(const eng::Vec3& position, const eng::Quat& rotation, eng::Transform* parent);
};
