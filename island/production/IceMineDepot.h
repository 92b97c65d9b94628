// A mine's depot: the cubes wait in a grid of rows, columns and layers; while the player stands on
// it one cube every 0.1 s flies from the top of the pile into the carried stack.
#pragma once
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/PeriodTimer.h"
#include "engine/UI.h"

class IceMine;
class CollectibleIce;

class IceMineDepot : public eng::Component {
public:
    // Optional: the pile's frame; without it cubes keep their world place and pile in world axes
    // (the bare test mines have none).
    eng::Ref<eng::Transform> placementPoint;
    // In arrival order; the last one is the top of the pile.
    std::vector<eng::Ref<CollectibleIce>> collectibles;
    int MaxIceCount = 0;
    int row = 1;
    int column = 1;
    float spacing = 1;
    float height = 0.1f;
    eng::Ref<IceMine> parentIceMine;
    // Optional: the "count/capacity" board over the pile.
    eng::Ref<eng::Text> progressText;
    bool ifPossibleCollectableTake = false;
    static constexpr int kCubesPerStorageLevel = 3;
    static constexpr float kHandOverInterval = 0.1f;
    // Time since the last hand-over; it starts a whole period in, so the first cube can leave in
    // the first frame on the depot. Kept while the player is away, not reset on entering.
    eng::PeriodTimer timer{eng::DueWhen::Reached, kHandOverInterval};
    static constexpr float kJumpPower = 2;
    static constexpr float kJumpDuration = 0.5f;
    static constexpr float kTurnDuration = 0.5f;

    void AddCollectable(CollectibleIce* collectable);
    void AddSavedCollectables(CollectibleIce* collectable);
    bool GetIfStorageIsFull() const;
    // MaxIceCount + 3 per storage level of the mine.
    int Capacity() const;
    int Count() const { return static_cast<int>(collectibles.size()); }
    // The local place of the cube just appended.
    eng::Vec3 FindPlacementPoint() const;
    void MoveIceCubeToPlayer();
    void RemoveLastCollectable();
    void CheckForMaxCollectable();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f("placementPoint", &IceMineDepot::placementPoint);
        f("collectibles", &IceMineDepot::collectibles);
        f("MaxIceCount", &IceMineDepot::MaxIceCount);
        f("row", &IceMineDepot::row);
        f("column", &IceMineDepot::column);
        f("spacing", &IceMineDepot::spacing);
        f("height", &IceMineDepot::height);
        f.Required("parentIceMine", &IceMineDepot::parentIceMine);
        f("progressText", &IceMineDepot::progressText);
        f("ifPossibleCollectableTake", &IceMineDepot::ifPossibleCollectableTake);
        f("timer", &IceMineDepot::timer);
        f.Method("CheckForMaxCollectable", &IceMineDepot::CheckForMaxCollectable);
        f.Method("MoveIceCubeToPlayer", &IceMineDepot::MoveIceCubeToPlayer);
    }

private:
    // The mine's count follows the depot at every change, and goes to the save at once, so a
    // restart never brings back a cube that was handed over nor loses one that was cut.
    void RecordCount();
};
