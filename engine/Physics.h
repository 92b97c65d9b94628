// Physics on the ground plane (world x -> Box2D x, world z -> Box2D y, no gravity) and trigger
// contacts. Every fixed step:
//   1. bodies follow their transforms where code moved them (only when a transform changed);
//   2. Box2D steps by Time::fixedDeltaTime();
//   3. dynamic bodies write x and z back into their transforms (y untouched);
//   4. touching (trigger, other) pairs are sorted by collider registration order and diffed with the
//      previous step: gone pairs -> OnTriggerExit, then new pairs -> OnTriggerEnter, then the rest ->
//      OnTriggerStay. Exits go first so a body moving between two volumes of one zone is never "out".
// Each callback goes to the enabled components of the trigger's object (with the other collider),
// then to those of the other object (with the trigger). A pair needs a Rigidbody on at least one side.
// A collider that is disabled, hidden or marked for destroying leaves with an exit at the next step;
// one removed before that (end of frame, DestroyImmediate) leaves with an exit as it goes. The calls
// of a step go out as worked out at the step, so every enter is matched by exactly one exit.
// Colliders sit on the ground plane: rotation counts by its yaw only, y and tilt are ignored.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};   // y is the ray origin's
    Vec3 normal{0, 0, 0};  // on the ground plane
    float distance = 0;    // along the ground plane
};

class PhysicsSystem : public WorldSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void PhysicsStep() override;
    void OnDestroyed(GameObject& go) override;
    void OnComponentDestroyed(Component& c) override;

    // Queries read the colliders as their transforms stand now. Results come in registration order.
    std::vector<Collider*> OverlapCircle(const Vec3& center, float radius, bool includeTriggers = true);
    // Nearest collider along the ground-plane part of `direction`.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit = nullptr,
                 bool includeTriggers = true);
    // Every enabled, non-trigger collider without a Rigidbody on an active object (what blocks walkers).
    void ForEachStaticSolid(const std::function<void(const ColliderFootprint&)>& fn) const;

    // Pairs touching after the last step, for inspection.
    size_t TouchingPairCount() const { return pairs_.size(); }

    // Called by the components as they come up.
    void Add(Collider& c);
    void Add(Rigidbody& rb);

private:
    struct Shape;
    struct Slot;
    struct Body;
    struct Pair {
        uint64_t triggerId, otherId;
        Collider* trigger;
        Collider* other;
        bool operator<(const Pair& o) const {
            return triggerId != o.triggerId ? triggerId < o.triggerId : otherId < o.otherId;
        }
        bool operator==(const Pair& o) const { return triggerId == o.triggerId && otherId == o.otherId; }
    };
    enum class Contact : uint8_t { Enter, Stay, Exit };
    using Events = std::vector<std::pair<Contact, Pair>>;

    Body& BodyOf(GameObject& go);
    Body* Find(const GameObject* go);
    void Sync();
    bool SyncBody(Body& b);  // true for a body moved by physics
    void Promote(Body& b);
    void WriteBack();
    void FindPairs(std::vector<Pair>& out);
    void Dispatch(const Events& events);
    void Send(GameObject* go, Contact kind, Collider* other);
    void TakePairsOf(const Collider& c, Events& exits);
    void Compact();

    std::unique_ptr<b2World> b2_;
    // Colliders of objects without a Rigidbody that code has not moved share one static body, so the
    // Box2D step does not walk a thousand bodies; an object that moves gets a body of its own.
    b2Body* ground_ = nullptr;
    std::vector<Body> bodies_;  // creation order; removed ones are marked and compacted at the next step
    std::unordered_map<const GameObject*, uint32_t> byObject_;
    size_t dead_ = 0;
    std::vector<uint32_t> withBody_;  // enabled bodies with a Rigidbody, found by the last Sync
    std::vector<Pair> pairs_;  // sorted; touching after the last step
    std::vector<Pair> scratch_;
    std::vector<Ref<Component>> sendSpare_;  // kept for the next delivery, so a contact allocates nothing
    uint64_t nextId_ = 1;
};

}  // namespace eng
