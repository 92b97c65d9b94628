// Scene objects, their transforms and the components that give them behaviour.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Task.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
class World;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    const TypeInfo* typeInfo() const { return type_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Frame tasks. Starting runs the task at once up to its first wait; on a hidden object it does nothing.
    TaskHandle StartTask(Task t);
    void StopTask(TaskHandle& h);
    void StopAllTasks();

    // Delayed calls by name: run after `delay` seconds (never in the frame they were asked for),
    // also on hidden objects; destroying the component cancels them.
    void Invoke(const std::string& method, float delay, std::function<void()> fn);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* go_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    bool released_ = false;       // its destroy has run; freed at the next compaction
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    uint8_t callbacks_ = 0;       // which per-frame methods the class overrides
};

// A pose that writes its limbs only when something could see them (see engine/Pose.h). Each limb's
// transform points to it; reading or writing a limb through Transform settles it first.
class DeferredPose {
public:
    bool pending() const { return pending_; }
    // Writes the pose kept for the last frame into the limbs.
    virtual void Settle() = 0;

protected:
    ~DeferredPose() = default;
    bool pending_ = false;
};

class Transform final : public Component {
public:
    Vec3 localPosition{0, 0, 0};
    Quat localRotation = Identity();
    Vec3 localScale{1, 1, 1};

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    int GetSiblingIndex() const;
    Transform* Find(std::string_view path) const;

    // Re-parenting keeps the world pose unless asked not to.
    void SetParent(Transform* p, bool worldPositionStays = true);

    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
    Vec3 localEulerAngles() const {
        SettlePose();
        return ToEuler(localRotation);
    }
    void SetLocalEulerAngles(const Vec3& e) {
        SettlePose();
        localRotation = Euler(e);
    }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void LookAt(const Vec3& worldPoint);

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    // Each level's scale, rotation and move in turn: the same as the matrices, without building them.
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }

    // The local fields of a posed limb are written late: code that reads or writes
    // localPosition/localRotation of a transform that may be a limb calls this first. The world
    // reads and writes above do it on every level they touch.
    void SettlePose() const {
        if (pose_ && pose_->pending()) pose_->Settle();
    }
    // The pose that moves this transform as one of its limbs, or null.
    DeferredPose* pose() const { return pose_; }

private:
    friend class GameObject;
    friend class World;
    friend class AnimatorPose;
    DeferredPose* pose_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag;

    Transform* transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyPending() const { return destroyPending_; }

    template <class T, class... Args> T* AddComponent(Args&&... args);
    Component* AddComponentOfType(const TypeInfo& t);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The object's path from the scene root, "/Island/Mine 1/Depot".
    std::string Path() const;
    World* world() const { return world_; }

    // Task bookkeeping for StartTask (owned by the object, stopped when it hides or dies).
    std::vector<TaskHandle>& tasks() { return tasks_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t callbacks);
    void RefreshActive(bool parentActive);

    World* world_ = nullptr;
    uint64_t serial_ = 0;  // creation order: the world's list is sorted by it
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<TaskHandle> tasks_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool removed_ = false;
};

// Which per-frame callbacks a class overrides, worked out at compile time so the
// frame only visits components that have something to do.
enum CallbackBits : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
template <class T>
constexpr uint8_t CallbacksOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
    return m;
}

const TypeInfo* TypeInfoOf(const std::type_info& t);  // registered reflection, or null

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), TypeInfoOf(typeid(T)), CallbacksOf<T>());
    return raw;
}

// dynamic_cast from Component to T, remembered per component class: lookups by a base class
// (GetComponent<Collider>, searches of the whole world) ask the same few questions millions of
// times, and a failed cast walks the class tree each time. A complete object's subobject offsets
// are fixed by its class, so the first answer holds for every object of that class.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        struct Slot {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;
            bool is = false;
        };
        static Slot slots[64];  // game code runs on one thread
        const std::type_info* type = &typeid(*c);
        Slot& s = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
        if (s.type != type) {
            T* p = dynamic_cast<T*>(c);
            s.type = type;
            s.is = p != nullptr;
            s.offset = p ? reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(c) : 0;
            return p;
        }
        return s.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset) : nullptr;
    }
}

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (std::is_final_v<T>) {
        // A final class is found by its exact type: no cast walk for every miss, which the
        // per-frame UI layout and the renderer do for every object. The game is one statically
        // linked program, so each class has one type_info and the address says it all.
        for (auto& c : components_) {
            const Component& comp = *c;
            if (&typeid(comp) == &typeid(T) && !c->destroyPending_) return static_cast<T*>(c.get());
        }
        return nullptr;
    }
    for (auto& c : components_)
        if (auto* p = ComponentCast<T>(c.get()); p && !c->destroyPending_) return p;
    return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* p = ComponentCast<T>(c.get()); p && !c->destroyPending_) out.push_back(p);
    return out;
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (Transform* ch : transform_->children())
        if (auto* p = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    // A plain recursive walk into one list: no callable or per-object list on the heap.
    struct Walk {
        static void Run(const GameObject* g, bool includeInactive, std::vector<T*>& out) {
            if (!includeInactive && !g->activeInHierarchy_) return;
            for (auto& c : g->components_)
                if (auto* p = ComponentCast<T>(c.get()); p && !c->destroyPending_) out.push_back(p);
            for (Transform* ch : g->transform_->children()) Run(ch->gameObject(), includeInactive, out);
        }
    };
    std::vector<T*> out;
    Walk::Run(this, includeInactive, out);
    return out;
}
template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* p = t->gameObject()->GetComponent<T>()) return p;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return go_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return go_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return go_->GetComponentsInChildren<T>(inc);
}

}  // namespace eng
