// A cube depot next to an igloo: while the player stands in its zone it takes a cube from the top of
// the stack every 0.1 s and lays it in a grid, layer on layer. Nothing takes cubes out again.
#pragma once
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PeriodTimer.h"
#include "island/player/CollectibleIce.h"

class Iglo;

class iceCubeDepotScript : public eng::Component {
public:
    // Grid origin.
    eng::Ref<eng::Transform> placementPoint;
    std::vector<eng::Ref<CollectibleIce>> collectibles;
    int MaxIceCount = 0;
    int row = 1;
    int column = 1;
    float spacing = 1;
    float height = 0.1f;
    eng::Ref<Iglo> parentIglo;
    bool ifPossibleCollectableTake = false;
    static constexpr float kTakeInterval = 0.1f;
    // Time since the last take; it starts a whole period in, so the first cube goes in the first
    // frame on the depot. Kept while the player is away.
    eng::PeriodTimer timer{eng::DueWhen::Reached, kTakeInterval};
    static constexpr float kJumpPower = 2;
    static constexpr float kJumpDuration = 0.5f;

    bool GetIfStorageIsFull() const { return static_cast<int>(collectibles.size()) >= MaxIceCount; }
    bool CheckForHaveAnyCube() const { return !collectibles.empty(); }
    CollectibleIce* GetLastCollectableRef() const;
    void RemoveLastCollectable();
    void DestroyAllCollectableObjects();
    void GetIceCube();
    // The local grid cell of the cube that was just appended.
    eng::Vec3 FindPlacementPoint() const;

    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f("placementPoint", &iceCubeDepotScript::placementPoint);
        f("collectibles", &iceCubeDepotScript::collectibles);
        f("MaxIceCount", &iceCubeDepotScript::MaxIceCount);
        f("row", &iceCubeDepotScript::row);
        f("column", &iceCubeDepotScript::column);
        f("spacing", &iceCubeDepotScript::spacing);
        f("height", &iceCubeDepotScript::height);
        f("parentIglo", &iceCubeDepotScript::parentIglo);
        f("ifPossibleCollectableTake", &iceCubeDepotScript::ifPossibleCollectableTake);
        f("timer", &iceCubeDepotScript::timer);
        f.Method("RemoveLastCollectable", &iceCubeDepotScript::RemoveLastCollectable);
        f.Method("DestroyAllCollectableObjects", &iceCubeDepotScript::DestroyAllCollectableObjects);
    }
};
