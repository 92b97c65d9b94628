#include "island/production/IceMineCollectableSpawner.h"

#include "engine/Reflect.h"
#include "engine/World.h"
#include "island/player/CollectibleIce.h"
#include "island/level/IslandStats.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"

CollectibleIce* IceMineCollectableSpawner::MakeCube(const eng::Vec3& position, const eng::Quat& rotation,
                                                    eng::Transform* parent) {
    CollectibleIce* tpl = collectableToSpawn.Get();
    if (!tpl) return nullptr;
    eng::GameObject* go = eng::Instantiate(*tpl->gameObject(), position, rotation, parent);
    // The template waits hidden in the scene; the copy is the cube.
    go->SetActive(true);
    return go->GetComponent<CollectibleIce>();
}

void IceMineCollectableSpawner::SpawnCollectable(eng::Transform* pos) {
    IceMineDepot* depot = iceMineDepot.Get();
    // A cut that lands on a full depot (also one made after the workers were told to stop) is dropped.
    if (!depot || !pos || depot->GetIfStorageIsFull()) return;
    CollectibleIce* cube = MakeCube(pos->position(), pos->rotation(), nullptr);
    if (!cube) return;
    IslandStats::CubeCut();
    depot->AddCollectable(cube);
    if (depot->GetIfStorageIsFull())
        if (IceMine* mine = parentIceMine.Get()) mine->StopMininAnim();
}

void IceMineCollectableSpawner::SpawnSavedCollectables() {
    IceMineDepot* depot = iceMineDepot.Get();
    if (!depot) return;
    eng::Transform* at = depot->transform();
    CollectibleIce* cube = MakeCube(at->position(), at->rotation(), depot->placementPoint.Get());
    if (!cube) return;
    IslandStats::CubeRestored();
    depot->collectibles.emplace_back(cube);
    cube->transform()->localPosition = depot->FindPlacementPoint();
    depot->AddSavedCollectables(cube);
    if (depot->GetIfStorageIsFull())
        if (IceMine* mine = parentIceMine.Get()) mine->StopMininAnim();
}
