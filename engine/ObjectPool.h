// Copies of templates kept for reuse: Spawn hands out a returned copy again (shown, placed and
// re-parented) or makes a new one; Return hides a copy until the next Spawn of its template.
// A copy keeps its components' state between uses (they get OnDisable / OnEnable, not a fresh
// Awake or Start), so whoever spawns it resets what it needs.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Reflect.h"

namespace eng {

class ObjectPool : public Component {
public:
    struct Preload {
        Ref<GameObject> prefab;
        int count = 0;
        template <class F> static void Reflect(F& f) {
            f("prefab", &Preload::prefab);
            f("count", &Preload::count);
        }
    };
    // Copies made hidden when the scene starts, so the first spawns cost no copying.
    std::vector<Preload> preload;

    static inline Ref<ObjectPool> instance;
    // The scene's pool, or a new "ObjectPool" object in the current world when there is none.
    static ObjectPool& Get();

    // A shown copy of `prefab` at a world pose under `parent`. Null for a null or gone template.
    GameObject* Spawn(GameObject* prefab, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
    template <class T>
    T* Spawn(T* prefab, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
        GameObject* go = Spawn(prefab ? prefab->gameObject() : nullptr, position, rotation, parent);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Hides a copy and keeps it under the pool. False, and nothing happens, for an object the
    // pool did not hand out or one already returned.
    bool Return(GameObject* go);
    bool Return(Component* c) { return c && Return(c->gameObject()); }

    // Copies of `prefab` waiting to be reused, and copies out in the scene.
    int CountInactive(const GameObject* prefab) const;
    int CountActive(const GameObject* prefab) const;

    void Awake() override;
    void Start() override;

    template <class F> static void Reflect(F& f) { f("preload", &ObjectPool::preload); }

private:
    // Objects are keyed by slot and generation, never by address, which a new object may reuse.
    static uint64_t Key(const Object* o) { return (uint64_t(o->SlotIndex()) << 32) | o->SlotGeneration(); }
    struct Bucket {
        Ref<GameObject> prefab;
        std::vector<Ref<GameObject>> idle;
    };
    struct Member {
        uint64_t bucket;
        Ref<GameObject> object;
        bool idle;
    };
    GameObject* Make(Bucket& b, uint64_t bucketKey);
    void Prune() const;

    mutable std::map<uint64_t, Bucket> buckets_;
    mutable std::map<uint64_t, Member> members_;
};

}  // namespace eng
