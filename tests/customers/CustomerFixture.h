// Small customer scenes: a bare walker made in code, and a scene text with the object pool, a
// tourist template, spawn points, a waiting line, a leaving point, the manager and three
// building markers (none registered until a test says so).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/ObjectPool.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/ClothRandomizer.h"
#include "island/customers/CustomerAnimatorController.h"
#include "island/customers/CustomerCamera.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/CustomerWaitingLine.h"
#include "island/customers/RandomColorizer.h"
#include "tests/common/Walker.h"

namespace custtest {

// The tests step the world by this much per frame, so 60 frames make one second and a loop of 60 *
// 5 frames covers five.
constexpr float kDt = 1.0f / 60;

// Heading of a rotation in degrees, from -180 to 180: 0 looks along +z, 90 along +x and -90 along
// -x. Headings on either side of 180 are numerically far apart, so compare two of them with YawGap
// rather than by subtracting.
inline float Yaw(const eng::Quat& q) {
    // Turning the forward axis and reading where it lands leaves pitch and roll out of the answer,
    // as long as the result does not point straight up or down.
    const eng::Vec3 f = q * eng::Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}
// Difference of two headings in degrees, in [0, 180].
inline float YawGap(float a, float b) {
    // The remainder drops whole turns, so headings of 10 and 730 give 0.
    float d = std::fmod(std::abs(a - b), 360.0f);
    // Past half a turn the other way round is shorter: 170 and -170 differ by 340, which becomes
    // 20.
    return d > 180 ? 360 - d : d;
}
// Height is ignored, so a walker above or below its target still counts as having reached it.
inline float FlatDistance(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A wired walker with nothing around it, standing at `at`.
inline CustomerController* MakeWalker(eng::World& w, eng::Vec3 at = {0, 0, 0}, float speed = 2) {
    return testwalker::MakeWalker(w, at, speed);
}

inline int MovementParam(CustomerController* c) { return c->animatorController->GetMovementState(); }

// Tests repeat numbers from this scene, so change both together: spawn points at x = -10 and 10,
// the leaving point at z = -12, walking speed 2, and a heading of 30 in the line. With a lineSpace
// of 1.5 the third place lies 3 units behind the line's position.
inline const char* kScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "ObjectPool"}]},
  {"name": "Templates", "active": false, "children": [
    {"name": "Tourist", "components": [
       {"type": "Animator", "controller": {
          "parameters": [{"name": "movementState", "type": "int"}, {"name": "actionState", "type": "int"},
                         {"name": "WalkOffset", "type": "float"}],
          "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]}},
       {"type": "CustomerAnimatorController", "animator": "."},
       {"type": "CustomerController", "speed": 2, "animatorController": ".", "_clothRandomizer": ".",
        "_randomColorizer": ".", "fishingRoot": "./Rod", "cameraRoot": "./Camera"},
       {"type": "ClothRandomizer", "headParts": ["./HatA", "./HatB", "./HatC"]},
       {"type": "RandomColorizer", "renderers": ["./Shirt", "./HatA"],
        "colors": [{"_colors": ["#FF0000", "#00FF00", "#0000FF"]}, {"_colors": ["#FFFFFF"]}]}],
     "children": [
       {"name": "Shirt", "components": [{"type": "MeshRenderer", "mesh": "capsule", "color": "#808080"}]},
       {"name": "HatA", "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]},
       {"name": "HatB", "components": [{"type": "MeshRenderer", "mesh": "cone"}]},
       {"name": "HatC", "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},
       {"name": "Rod", "active": false},
       {"name": "Camera", "active": false, "components": [
          {"type": "CustomerCamera", "flashPoint": "./Tip", "flashParticle": "/Templates/Flash"}],
        "children": [{"name": "Tip", "position": [0, 1.5, 0.3]}]}]},
    {"name": "Flash", "components": [{"type": "ParticleEmitter", "count": 4, "lifetime": 0.2}]}]},
  {"name": "Spawn1", "position": [-10, 0, 0], "rotation": [0, 90, 0]},
  {"name": "Spawn2", "position": [10, 0, 0], "rotation": [0, -90, 0]},
  {"name": "Customers"},
  {"name": "Leave", "position": [0, 0, -12], "rotation": [0, 45, 0]},
  {"name": "Line", "position": [0, 0, 6], "components": [
     {"type": "CustomerWaitingLine", "lineSpace": 1.5, "rotateTarget": "./Facing"}],
   "children": [{"name": "Facing", "rotation": [0, 30, 0]}]},
  {"name": "Manager", "components": [{"type": "CustomerManager", "spawnPoints": ["/Spawn1", "/Spawn2"],
     "spawnableCustomers": ["/Templates/Tourist"], "customerSpawnCountPerBuildingAvailable": [3, 6, 6],
     "waitingLines": ["/Line"], "AiParentPoint": "/Customers", "leavingPoint": "/Leave",
     "minWait": 1, "maxWait": 2}]},
  {"name": "Igloo A", "components": [{"type": "BuildingAdderToCustomerManager", "owner": "."}]},
  {"name": "Igloo B", "components": [{"type": "BuildingAdderToCustomerManager", "owner": "."}]},
  {"name": "Igloo C", "components": [{"type": "BuildingAdderToCustomerManager", "owner": "."}]}
]})";

// Each test gets a new fixture, and so its own world with the scene loaded afresh. The pointers
// below are borrowed from that world and are set only once SetUp has run.
class CustomerScene : public ::testing::Test {
protected:
    eng::World world;
    CustomerManager* manager = nullptr;
    CustomerWaitingLine* line = nullptr;
    eng::GameObject* tourist = nullptr;

    void SetUp() override {
        // Seeded before the scene loads and runs its first frame, so that the spawn delay drawn
        // there, like later draws, repeats from run to run.
        eng::Random::InitState(20240607);
        eng::SceneLoader::LoadText(world, kScene, "customers-test.json");
        manager = world.Find("/Manager")->GetComponent<CustomerManager>();
        line = world.Find("/Line")->GetComponent<CustomerWaitingLine>();
        // The template itself, not a customer: Pooled and Out hand it to the pool to say whose
        // copies to count.
        tourist = world.Find("/Templates/Tourist");
        world.Frame(kDt);  // Start: the first spawn delay is drawn
    }

    // Takes a root object's name without the slash, so "Igloo A" is looked up as "/Igloo A".
    BuildingAdderToCustomerManager* Building(const char* name) {
        return world.Find(std::string("/") + name)->GetComponent<BuildingAdderToCustomerManager>();
    }
    // Registers the first n markers in order, so 2 gives A and B. n may be at most 3, the length
    // of the names array, and each call starts again from A.
    void OpenBuildings(int n) {
        const char* names[] = {"Igloo A", "Igloo B", "Igloo C"};
        for (int i = 0; i < n; i++) manager->AddBuildingToList(Building(names[i]));
    }
    // Spawns straight away, as the timer would.
    CustomerController* Spawn() { return manager->SpawnCustomer(); }
    // Runs until every spawned customer stands in the waiting queue.
    void SettleLine(double seconds = 12) { world.RunSeconds(seconds); }
    // Counts the manager's own list, which a customer leaves on returning to the pool; the cast
    // lets tests compare with plain ints.
    int Spawned() const { return static_cast<int>(manager->spawnedCustomers.size()); }
    int Pooled() const { return eng::ObjectPool::Get().CountInactive(tourist); }
    int Out() const { return eng::ObjectPool::Get().CountActive(tourist); }
    // Looks in the manager's queue, which a customer joins on arrival. One still walking to its
    // place already belongs to the line but is not found here.
    bool InQueue(CustomerController* c) const {
        for (auto& r : manager->waitingCustomers)
            if (r.Get() == c) return true;
        return false;
    }
};

}  // namespace custtest
