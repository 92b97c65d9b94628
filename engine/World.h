// The world: every scene object, the frame loop, frame tasks, delayed calls and the systems
// (physics, tweens, ...) that plug into the frame.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <deque>
#include <typeindex>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"

namespace eng {

// A subsystem with hooks at fixed points of the frame. Created on first use by World::GetSystem.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Inside each fixed step, after every FixedUpdate: physics and trigger dispatch.
    virtual void PhysicsStep() {}
    // Step 5 of the frame, after tasks and delayed calls: tweens.
    virtual void FrameStep(float dt) {}
    // The frame's last step, after the destroy flush: every change of the frame is made (saves).
    virtual void FrameEnd() {}
    // An object went hidden (its tasks are already stopped).
    virtual void OnDeactivated(GameObject&) {}
    // An object or component is about to be deleted.
    virtual void OnDestroyed(GameObject&) {}
    virtual void OnComponentDestroyed(Component&) {}
    // Lower runs first within a hook.
    virtual int Order() const { return 0; }
};

struct TaskRecord {
    enum class Wait : uint8_t { None, NextFrame, EndOfFrame, Seconds, Task };
    coro::coroutine_handle<> root;
    coro::coroutine_handle<> leaf;
    Ref<GameObject> owner;
    Ref<Component> component;
    Wait wait = Wait::None;
    int64_t waitFrame = 0;
    uint64_t waitSerial = 0;
    int64_t waitUntil = 0;  // due tick of a Seconds wait
    // While a step that woke from a Seconds wait runs: that wait's due tick, where the next
    // Seconds wait of the same step starts, so a loop of waits keeps its period instead of
    // adding each frame's overshoot.
    int64_t carryFrom = 0;
    bool carrying = false;
    TaskHandle waitOn;
    uint32_t gen = 1;
    bool live = false;
    bool resuming = false;
    bool stopRequested = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (the latest one created and not yet destroyed).
    static World& Current();
    static bool HasCurrent();

    // ---- objects ----
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Copies a template subtree; references inside the subtree point at the copies.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // Removed at the end of the frame (after an optional delay in seconds).
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void DontDestroyOnLoad(GameObject* go);
    // Deletes every object not marked to survive; used when a scene is replaced.
    void ClearScene();

    GameObject* Find(std::string_view path) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t ObjectCount() const { return objects_.size(); }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // While loading, components do not come up; EndLoad brings them up in creation order.
    void BeginLoad() { loading_++; }
    void EndLoad();
    bool IsLoading() const { return loading_ > 0; }

    // ---- the frame ----
    void Frame(float dt);
    void RunFrames(int64_t n, float dt = 1.0f / 60.0f);
    void RunSeconds(double seconds, float dt = 1.0f / 60.0f);
    std::function<void()> onInput;      // step 1
    std::function<void()> onRender;     // step 7
    std::function<void()> onFrameEnd;   // after the destroy flush (checks, reports)

    // ---- poses ----
    // Poses are written when something could see a limb (engine/Pose.h); the renderer writes
    // every pending one before it walks the scene.
    void AddPose(DeferredPose* p) { poses_.push_back(p); }
    void RemovePose(DeferredPose* p) { std::erase(poses_, p); }
    void SettlePoses() const {
        for (DeferredPose* p : poses_)
            if (p->pending()) p->Settle();
    }

    // ---- systems ----
    template <class S> S& GetSystem();
    template <class S> S* FindSystem() const;

    // ---- tasks ----
    TaskHandle StartTask(Component& owner, Task t);
    void StopTask(TaskHandle h);
    void StopTasksOf(GameObject& go);
    void StopTasksOf(Component& c);
    bool IsRunning(TaskHandle h) const;
    size_t RunningTaskCount() const;

    // ---- delayed calls ----
    void Invoke(Component& owner, const std::string& method, double delay, std::function<void()> fn);
    void CancelInvoke(const Component& owner, const std::string* method);
    bool IsInvoking(const Component& owner, const std::string& method) const;

    // Internal hooks used by GameObject/Component.
    void OnComponentAttached(Component& c);
    void OnActiveChanged(GameObject& go, bool nowActive);
    void OnEnabledChanged(Component& c);

private:
    friend struct TaskAccess;
    void BringUp(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void RunStarts();
    void Dispatch(uint8_t bit, void (Component::*fn)());
    void ResumeTasks(bool endOfFrame);
    void RunInvokes();
    void FlushDestroyed();
    void DeleteNow(GameObject* go);
    void ReleaseComponentState(Component& c);
    void ResumeRecord(uint32_t index);
    void ClearWait(TaskRecord& r);
    void FinishRecord(uint32_t index);
    void CompactLists();
    GameObject* CloneFrom(const GameObject& original, Transform* parent, bool worldPositionStays, const Vec3* position,
                          const Quat* rotation);
    struct CloneScratch;
    GameObject* CloneTree(const GameObject& src, Transform* parent, CloneScratch& scratch);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updateList_, lateList_, fixedList_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> pendingBringUp_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<std::pair<int64_t, Ref<GameObject>>> delayedDestroy_;  // due tick
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
    std::vector<WorldSystem*> systemOrder_;
    // Buffers kept between frames and copies so the steady frame allocates nothing for them.
    std::vector<WorldSystem*> systemPass_;  // the systems a pass runs over (one made meanwhile waits)
    std::vector<Component*> bringUpSpare_;
    std::vector<GameObject*> subtreeSpare_;
    std::vector<std::unique_ptr<GameObject>> dropSpare_;
    std::unique_ptr<CloneScratch> cloneSpare_;
    std::vector<DeferredPose*> poses_;

    std::deque<TaskRecord> tasks_;  // a deque keeps records in place while tasks start tasks
    std::vector<TaskRecord*> taskIndex_;  // the same records by index, without the deque's lookup
    std::vector<uint32_t> freeTasks_;
    std::vector<TaskHandle> order_;  // started tasks, in start order
    uint64_t waitSerial_ = 0;
    int endOfFrameWaits_ = 0;  // records waiting for the end of the frame

    struct Invocation {
        Ref<Component> owner;
        std::string method;
        int64_t dueTick;
        int64_t frame;  // never runs in the frame it was asked for
        std::function<void()> fn;
    };
    std::vector<Invocation> invokes_;

    int64_t accumulator_ = 0;  // ticks not yet taken by a fixed step
    int loading_ = 0;
    // While a pass walks the component lists, immediate removals only mark; the pass compacts at its end.
    struct PassScope;
    int passDepth_ = 0;
    bool listsDirty_ = false;
    // What the next compaction frees: released components of live objects, and whether any object went.
    std::vector<Component*> releasedComponents_;
    bool objectsRemoved_ = false;
    uint64_t firstRemoved_ = UINT64_MAX;  // the lowest serial removed since the last compaction
    uint64_t nextSerial_ = 0;
    World* previous_ = nullptr;
};

template <class S>
S& World::GetSystem() {
    for (auto& [t, s] : systems_)
        if (t == std::type_index(typeid(S))) return static_cast<S&>(*s);
    auto sys = std::make_unique<S>(*this);
    S& ref = *sys;
    systems_.emplace_back(std::type_index(typeid(S)), std::move(sys));
    systemOrder_.push_back(&ref);
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](WorldSystem* a, WorldSystem* b) { return a->Order() < b->Order(); });
    return ref;
}
template <class S>
S* World::FindSystem() const {
    for (auto& [t, s] : systems_)
        if (t == std::type_index(typeid(S))) return static_cast<S*>(s.get());
    return nullptr;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (auto& go : objects_) {
        if (go->IsDestroyPending() || (!includeInactive && !go->activeInHierarchy())) continue;
        if (auto* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}
template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& go : objects_) {
        if (go->IsDestroyPending() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

// Shorthands matching how game code reads.
inline GameObject* Instantiate(const GameObject& g, Transform* parent = nullptr) {
    return World::Current().Instantiate(g, parent);
}
inline GameObject* Instantiate(const GameObject& g, const Vec3& p, const Quat& r, Transform* parent = nullptr) {
    return World::Current().Instantiate(g, p, r, parent);
}
inline void Destroy(GameObject* g, float delay = 0) {
    if (g) World::Current().Destroy(g, delay);
}
inline void Destroy(Component* c) {
    if (c) World::Current().Destroy(c);
}

}  // namespace eng
