#include "island/production/IceMineCollectableSpawner.h"

#include "engine/Reflect.h"
#include "engine/World.h"
#include "island/player/CollectibleIce.h"
#include "island/level/IslandStats.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"

CollectibleIce* IceMineCollectableSpawner::MakeCube(const eng::Vec3& position, const eng::Quat& rotation,
                                                    eng::Transform* parent) {
    eng::GameObject* go = eng::Instantiate(*collectableToSpawn->gameObject(), position, rotation, parent);
    // The template waits hidden in the scene; the copy is the cube.
    go->SetActive(true);
    return go->GetComponent<CollectibleIce>();
}

void IceMineCollectableSpawner::SpawnCollectable(eng::Transform* pos) {
    IceMineDepot* depot = iceMineDepot.Get();
    // A cut that lands on a full depot (also one made after the workers were told to stop) is dropped.
    if (!pos || depot->GetIfStorageIsFull()) return;
    CollectibleIce* cube = MakeCube(pos->position(), pos->rotation(), nullptr);
    IslandStats::CubeCut();
    depot->AddCollectable(cube);
    if (depot->GetIfStorageIsFull()) parentIceMine->StopMininAnim();
}

void IceMineCollectableSpawner::SpawnSavedCollectables() {
    IceMineDepot* depot = iceMineDepot.Get();
    eng::Transform* at = depot->transform();
    CollectibleIce* cube = MakeCube(at->position(), at->rotation(), depot->placementPoint.Get());
    IslandStats::CubeRestored();
    depot->collectibles.emplace_back(cube);
    cube->transform()->localPosition = depot->FindPlacementPoint();
    depot->AddSavedCollectables(cube);
    if (depot->GetIfStorageIsFull()) parentIceMine->StopMininAnim();
}
