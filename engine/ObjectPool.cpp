/*
 * Tracks each copy in two maps: members_ says which template it came from and whether it is idle,
 * and buckets_ lists the idle copies per template. Spawn and Return must change both together.
 * Spawn and the counts prune first, because copies and templates can be destroyed without the pool
 * being told.
 */
#include "engine/ObjectPool.h"

#include "engine/World.h"

namespace eng {

ObjectPool& ObjectPool::Get() {
    // The handle reads empty once its pool is destroyed, so the next call makes a new one.
    if (!instance) instance = World::Current().CreateGameObject("ObjectPool")->AddComponent<ObjectPool>();
    return *instance;
}

void ObjectPool::Awake() {
    if (!instance) instance = this;
}

void ObjectPool::Start() {
    for (const Preload& p : preload) {
        GameObject* prefab = p.prefab.Get();
        if (!prefab) continue;
        const uint64_t key = Key(prefab);
        Bucket& b = buckets_[key];
        b.prefab = prefab;
        for (int i = 0; i < p.count; i++) {
            GameObject* go = Make(b, key);
            go->SetActive(false);
            // Make records the copy as in use, so it is marked idle here to match its place in the
            // bucket.
            members_[Key(go)].idle = true;
            b.idle.emplace_back(go);
        }
    }
}

void ObjectPool::Prune() const {
    // Copies destroyed by someone else and templates that are gone drop out.
    for (auto it = members_.begin(); it != members_.end();) it = it->second.object ? std::next(it) : members_.erase(it);
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        std::erase_if(it->second.idle, [](const Ref<GameObject>& r) { return !r; });
        // A bucket outlives its template while it still holds idle copies.
        it = it->second.prefab || !it->second.idle.empty() ? std::next(it) : buckets_.erase(it);
    }
}

GameObject* ObjectPool::Make(Bucket& b, uint64_t bucketKey) {
    GameObject* go = gameObject()->world()->Instantiate(*b.prefab, transform(), false);
    members_[Key(go)] = Member{bucketKey, go, false};
    return go;
}

GameObject* ObjectPool::Spawn(GameObject* prefab, const Vec3& position, const Quat& rotation, Transform* parent) {
    if (!prefab) return nullptr;
    Prune();
    const uint64_t key = Key(prefab);
    Bucket& b = buckets_[key];
    b.prefab = prefab;
    GameObject* go = nullptr;
    while (!b.idle.empty() && !go) {
        go = b.idle.back().Get();
        b.idle.pop_back();
    }
    if (go) {
        members_[Key(go)].idle = false;
        // Placed before it is shown, so its OnEnable already sees where it is.
        go->transform()->SetParent(parent, false);
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(rotation);
        go->SetActive(true);
        return go;
    }
    go = gameObject()->world()->Instantiate(*prefab, position, rotation, parent);
    members_[Key(go)] = Member{key, go, false};
    // A template kept hidden gives hidden copies; a spawned copy is always shown.
    go->SetActive(true);
    return go;
}

bool ObjectPool::Return(GameObject* go) {
    if (!go) return false;
    auto it = members_.find(Key(go));
    if (it == members_.end() || it->second.idle || !it->second.object) return false;
    // Marked before hiding, so a second Return from the copy's own OnDisable is refused. It joins
    // the bucket only after it is hidden and re-parented, so a Spawn made meanwhile cannot take
    // it.
    it->second.idle = true;
    go->SetActive(false);
    go->transform()->SetParent(transform(), false);
    // Makes the bucket again if pruning dropped it after its template was destroyed.
    buckets_[it->second.bucket].idle.emplace_back(go);
    return true;
}

int ObjectPool::CountInactive(const GameObject* prefab) const {
    if (!prefab) return 0;
    Prune();
    auto it = buckets_.find(Key(prefab));
    return it == buckets_.end() ? 0 : static_cast<int>(it->second.idle.size());
}

int ObjectPool::CountActive(const GameObject* prefab) const {
    if (!prefab) return 0;
    Prune();
    const uint64_t key = Key(prefab);
    int n = 0;
    for (auto& [k, m] : members_)
        if (m.bucket == key && !m.idle) n++;
    return n;
}

}  // namespace eng
