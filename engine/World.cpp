#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <unordered_set>

#include "engine/Reflect.h"
#include "engine/Time.h"

namespace eng {

namespace {
World* g_current = nullptr;

// Takes a buffer kept for reuse (or an empty one when a nested call holds it) and gives it back,
// emptied, when done, so steady work allocates nothing.
template <class V>
struct Borrowed {
    V& spare;
    V v;
    explicit Borrowed(V& s) : spare(s), v(std::move(s)) { v.clear(); }
    ~Borrowed() {
        v.clear();
        if (v.capacity() > spare.capacity()) spare = std::move(v);
    }
};
}  // namespace

// What a copy in progress maps: each original to its copy, and each original component to its copy.
struct World::CloneScratch {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
};

// Passes hold raw component pointers: a component removed with DestroyImmediate (or a scene
// cleared) from inside one is only marked (and skipped); it is freed when the outermost pass ends.
struct World::PassScope {
    World& w;
    explicit PassScope(World& world) : w(world) { w.passDepth_++; }
    ~PassScope() {
        if (--w.passDepth_ == 0) w.CompactLists();
    }
};

World::World() : previous_(g_current) {
    g_current = this;
    Time::deltaTicks_ = Time::kTicksPerSecond / 60;
    Time::ticks_ = 0;
    Time::frame_ = 0;
    Time::fixedSteps_ = 0;
    Time::inFixed_ = false;
}

World::~World() {
    // Tear down without callbacks: coroutine frames first (they may hold handles), then objects.
    for (auto& r : tasks_)
        if (r.live && r.root) r.root.destroy();
    taskIndex_.clear();
    tasks_.clear();
    invokes_.clear();
    updateList_.clear();
    lateList_.clear();
    fixedList_.clear();
    startQueue_.clear();
    // Children before parents so no transform outlives its parent pointer's target.
    while (!objects_.empty()) objects_.pop_back();
    systemOrder_.clear();
    systems_.clear();
    g_current = previous_;
}

World& World::Current() {
    assert(g_current && "no World exists");
    return *g_current;
}
bool World::HasCurrent() { return g_current != nullptr; }

// ---------------- objects ----------------

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = go.get();
    raw->world_ = this;
    raw->serial_ = nextSerial_++;
    auto t = std::make_unique<Transform>();
    t->go_ = raw;
    t->type_ = TypeRegistry::Get().Find(typeid(Transform));
    t->awoken_ = t->started_ = true;
    raw->transform_ = t.get();
    raw->components_.push_back(std::move(t));
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
        raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    }
    objects_.push_back(std::move(go));
    return raw;
}

void World::OnComponentAttached(Component& c) {
    if (&c == c.go_->transform_) return;
    if (loading_ > 0) {
        pendingBringUp_.push_back(&c);
        return;
    }
    if (c.go_->activeInHierarchy_) BringUp(c);
}

void World::EndLoad() {
    if (--loading_ > 0) return;
    PassScope pass(*this);
    Borrowed<std::vector<Component*>> pending(bringUpSpare_);
    std::swap(pending.v, pendingBringUp_);
    for (Component* c : pending.v) {
        // A component destroyed during another's Awake is skipped.
        if (!c->awoken_ && !c->destroyPending_ && c->go_->activeInHierarchy_ && !c->go_->destroyPending_) BringUp(*c);
    }
}

void World::BringUp(Component& c) {
    c.awoken_ = true;
    if (c.callbacks_ & kUpdate) updateList_.push_back(&c);
    if (c.callbacks_ & kLateUpdate) lateList_.push_back(&c);
    if (c.callbacks_ & kFixedUpdate) fixedList_.push_back(&c);
    c.Awake();
    if (c.enabled_ && c.go_->activeInHierarchy_ && !c.destroyPending_) Enable(c);
}

void World::Enable(Component& c) {
    if (c.enabledCalled_) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void World::Disable(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

void World::OnActiveChanged(GameObject& go, bool nowActive) {
    if (nowActive) {
        for (size_t i = 0; i < go.components_.size(); i++) {
            Component& c = *go.components_[i];
            if (&c == go.transform_ || c.destroyPending_) continue;
            if (!go.activeInHierarchy_) break;
            if (!c.awoken_) {
                if (loading_ == 0) BringUp(c);
            } else if (c.enabled_) {
                Enable(c);
            }
        }
    } else {
        // Hiding stops the object's tasks for good.
        StopTasksOf(go);
        for (size_t i = 0; i < go.components_.size(); i++) Disable(*go.components_[i]);
        for (WorldSystem* s : systemOrder_) s->OnDeactivated(go);
    }
}

void World::OnEnabledChanged(Component& c) {
    if (!c.awoken_ || !c.go_->activeInHierarchy_) return;
    if (c.enabled_)
        Enable(c);
    else
        Disable(c);
}

GameObject* World::CloneTree(const GameObject& src, Transform* parent, CloneScratch& scratch) {
    GameObject* dst = CreateGameObject(src.name, parent);
    dst->tag = src.tag;
    dst->activeSelf_ = src.activeSelf_;
    dst->activeInHierarchy_ = src.activeSelf_ && (parent ? parent->gameObject()->activeInHierarchy() : true);
    const Transform* st = src.transform_;
    st->SettlePose();
    dst->transform_->localPosition = st->localPosition;
    dst->transform_->localRotation = st->localRotation;
    dst->transform_->localScale = st->localScale;
    scratch.map.Add(&src, dst);
    scratch.map.Add(st, dst->transform_);
    for (auto& c : src.components_) {
        if (c.get() == st || c->destroyPending_) continue;
        if (!c->type_)
            throw std::logic_error("cannot copy \"" + src.Path() + "\": a component of it is not registered");
        Component* nc = dst->Attach(c->type_->create(), c->type_, c->callbacks_);
        nc->enabled_ = c->enabled_;
        scratch.map.Add(c.get(), nc);
        scratch.pairs.emplace_back(c.get(), nc);
    }
    for (Transform* ch : st->children_)
        if (!ch->gameObject()->destroyPending_) CloneTree(*ch->gameObject(), dst->transform_, scratch);
    return dst;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return CloneFrom(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    return CloneFrom(original, parent, false, &position, &rotation);
}

GameObject* World::CloneFrom(const GameObject& original, Transform* parent, bool worldPositionStays,
                             const Vec3* position, const Quat* rotation) {
    BeginLoad();
    // The tables of the last copy are reused; a copy made while one is built gets its own.
    std::unique_ptr<CloneScratch> scratch = cloneSpare_ ? std::move(cloneSpare_) : std::make_unique<CloneScratch>();
    scratch->map.clear();
    scratch->pairs.clear();
    GameObject* root = nullptr;
    try {
        root = CloneTree(original, parent, *scratch);
    } catch (...) {
        // Leave nothing half-built behind (the partial copy never came up) and stop loading.
        if (Object* copy = scratch->map.Find(&original)) {
            DeleteNow(static_cast<GameObject*>(copy));
            if (passDepth_ == 0) CompactLists();
        }
        EndLoad();
        throw;
    }
    if (position) {
        root->transform_->SetPosition(*position);
        root->transform_->SetRotation(*rotation);
    } else if (worldPositionStays) {
        root->transform_->SetPosition(original.transform_->position());
        root->transform_->SetRotation(original.transform_->rotation());
    }
    scratch->map.Seal();
    for (auto& [s, d] : scratch->pairs)
        for (auto& f : s->type_->fields) f.copy(*s, *d, scratch->map);
    cloneSpare_ = std::move(scratch);
    EndLoad();
    return root;
}

void World::Destroy(GameObject* go, float delay) {
    if (!go || go->destroyPending_) return;
    if (delay > 0) {
        delayedDestroy_.emplace_back(Time::ticks_ + Time::ToTicks(delay), Ref<GameObject>(go));
        return;
    }
    go->destroyPending_ = true;
    destroyQueue_.push_back(go);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    if (c == c->go_->transform_) {
        Destroy(c->go_);
        return;
    }
    c->destroyPending_ = true;
    componentDestroyQueue_.push_back(c);
}

void World::DestroyImmediate(GameObject* go) {
    if (!go || go->removed_) return;
    go->destroyPending_ = true;
    DeleteNow(go);
    if (passDepth_ == 0) CompactLists();
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform_;
    while (root->parent_) root = root->parent_;
    root->gameObject()->tag = root->gameObject()->tag.empty() ? "DontDestroyOnLoad" : root->gameObject()->tag;
}

void World::ClearScene() {
    std::vector<GameObject*> roots;
    for (auto& go : objects_)
        if (!go->transform_->parent_ && go->tag != "DontDestroyOnLoad" && !go->removed_) roots.push_back(go.get());
    for (GameObject* r : roots) {
        r->destroyPending_ = true;
        DeleteNow(r);
    }
    if (passDepth_ == 0) CompactLists();
}

GameObject* World::Find(std::string_view path) const {
    bool absolute = !path.empty() && path[0] == '/';
    if (absolute) path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& go : objects_) {
        if (go->destroyPending_ || go->removed_) continue;
        if (absolute && go->transform_->parent_) continue;
        if (go->name != first) continue;
        if (slash == std::string_view::npos) return go.get();
        if (Transform* t = go->transform_->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

void World::ReleaseComponentState(Component& c) {
    if (c.go_->activeInHierarchy_) Disable(c);
    StopTasksOf(c);
    CancelInvoke(c, nullptr);
    if (c.awoken_) c.OnDestroy();
    for (WorldSystem* s : systemOrder_) s->OnComponentDestroyed(c);
}

void World::DeleteNow(GameObject* root) {
    // Parents before children, depth first, as the callbacks below have always seen them.
    Borrowed<std::vector<GameObject*>> borrowed(subtreeSpare_);
    std::vector<GameObject*>& subtree = borrowed.v;
    subtree.push_back(root);
    for (size_t i = 0; i < subtree.size(); i++) {
        // Each object's children go right after it: the list reads in depth-first order.
        const auto& children = subtree[i]->transform_->children_;
        auto at = subtree.begin() + static_cast<ptrdiff_t>(i) + 1;
        for (auto it = children.rbegin(); it != children.rend(); ++it) at = subtree.insert(at, (*it)->gameObject());
    }
    for (GameObject* g : subtree) {
        g->destroyPending_ = true;
        StopTasksOf(*g);
    }
    for (GameObject* g : subtree) {
        for (size_t i = 0; i < g->components_.size(); i++) {
            Component& c = *g->components_[i];
            if (&c == g->transform_) continue;
            c.destroyPending_ = true;
            ReleaseComponentState(c);
        }
        for (WorldSystem* s : systemOrder_) s->OnDestroyed(*g);
    }
    if (root->transform_->parent_) std::erase(root->transform_->parent_->children_, root->transform_);
    root->transform_->parent_ = nullptr;
    for (GameObject* g : subtree) {
        g->removed_ = true;
        firstRemoved_ = std::min(firstRemoved_, g->serial_);
        for (auto& c : g->components_) c->released_ = true;
    }
    objectsRemoved_ = true;
    listsDirty_ = true;
}

void World::CompactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    // Only what was released goes: a component merely queued for destroy keeps its place until
    // the flush has run its OnDestroy.
    auto isGone = [](Component* c) { return c->released_; };
    std::erase_if(updateList_, isGone);
    std::erase_if(lateList_, isGone);
    std::erase_if(fixedList_, isGone);
    std::erase_if(startQueue_, isGone);
    std::erase_if(pendingBringUp_, isGone);
    auto released = std::move(releasedComponents_);
    releasedComponents_.clear();
    for (Component* c : released)
        if (!c->go_->removed_)
            std::erase_if(c->go_->components_, [](const std::unique_ptr<Component>& p) { return p->released_; });
    if (!objectsRemoved_) return;
    objectsRemoved_ = false;
    // Delete removed objects children-first (children come after their parents in the list): a
    // child's destructor must not see a freed parent.
    // What goes is mostly what came last (cubes, notes, effects): everything before the first
    // removed object stays where it is. The list is in creation order, so that object is found
    // by its serial without reading the thousands before it.
    Borrowed<std::vector<std::unique_ptr<GameObject>>> dropped(dropSpare_);
    auto& drop = dropped.v;
    auto first = std::lower_bound(objects_.begin(), objects_.end(), firstRemoved_,
                                  [](const auto& go, uint64_t serial) { return go->serial_ < serial; });
    firstRemoved_ = UINT64_MAX;
    size_t kept = static_cast<size_t>(first - objects_.begin());
    for (auto it = first; it != objects_.end(); ++it)
        if ((*it)->removed_)
            drop.push_back(std::move(*it));
        else
            objects_[kept++] = std::move(*it);
    objects_.resize(kept);
    while (!drop.empty()) drop.pop_back();
}

void World::FlushDestroyed() {
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        if (!it->second) {
            it = delayedDestroy_.erase(it);
        } else if (Time::ticks_ >= it->first) {
            GameObject* g = it->second.Get();
            it = delayedDestroy_.erase(it);
            Destroy(g);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more; keep going until the queues are empty.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.Get(); c && !c->go_->removed_ && !c->released_) {
                ReleaseComponentState(*c);
                c->released_ = true;
                releasedComponents_.push_back(c);
                listsDirty_ = true;
            }
        auto gos = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : gos)
            if (GameObject* g = r.Get(); g && !g->removed_) DeleteNow(g);
    }
    CompactLists();
}

// ---------------- the frame ----------------

void World::Dispatch(uint8_t bit, void (Component::*fn)()) {
    auto& list = bit == kUpdate ? updateList_ : bit == kLateUpdate ? lateList_ : fixedList_;
    PassScope pass(*this);
    // Iterate up to the size at the start: a component added during the pass runs next pass.
    const size_t n = list.size();
    for (size_t i = 0; i < n; i++) {
        Component* c = list[i];
        if (c->started_ && c->enabled_ && !c->destroyPending_ && c->go_->activeInHierarchy_ && !c->go_->destroyPending_)
            (c->*fn)();
    }
}

void World::RunStarts() {
    PassScope pass(*this);
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (Component* c : queue) {
            c->startQueued_ = false;
            if (c->started_ || c->destroyPending_) continue;
            if (!c->enabled_ || !c->go_->activeInHierarchy_) continue;  // queued again when enabled
            c->started_ = true;
            c->Start();
        }
    }
}

// One frame, in a fixed order that every timing rule of the game relies on:
//  1 input  2 fixed steps (FixedUpdate, physics, triggers)  3 Start  4 Update
// Trigger contacts skip components whose Start has not run yet (see PhysicsSystem).
//  5 tasks, delayed calls, tweens  6 LateUpdate  7 render  8 end-of-frame tasks  9 destroy flush
void World::Frame(float dt) {
    // The clock advances by whole ticks; deltaTime and time() read back from it.
    Time::frame_++;
    Time::deltaTicks_ = Time::ToTicks(std::min(std::max(dt, 0.0f), Time::maximumDeltaTime));
    Time::ticks_ += Time::deltaTicks_;
    dt = Time::deltaTime();

    if (onInput) onInput();

    // Fixed steps from the tick clock, so 0.02 s steps never drift.
    accumulator_ += Time::deltaTicks_;
    while (accumulator_ >= Time::fixedDeltaTicks_) {
        accumulator_ -= Time::fixedDeltaTicks_;
        Time::inFixed_ = true;
        Time::fixedSteps_++;
        Dispatch(kFixedUpdate, &Component::FixedUpdate);
        // A callback may create a system: run over the ones there were.
        systemPass_ = systemOrder_;
        for (WorldSystem* s : systemPass_) s->PhysicsStep();
        Time::inFixed_ = false;
    }

    RunStarts();
    Dispatch(kUpdate, &Component::Update);

    ResumeTasks(false);
    RunInvokes();
    {
        systemPass_ = systemOrder_;
        for (WorldSystem* s : systemPass_) s->FrameStep(dt);
    }

    Dispatch(kLateUpdate, &Component::LateUpdate);

    if (onRender) onRender();

    ResumeTasks(true);
    FlushDestroyed();
    {
        systemPass_ = systemOrder_;
        for (WorldSystem* s : systemPass_) s->FrameEnd();
    }
    if (onFrameEnd) onFrameEnd();
}

void World::RunFrames(int64_t n, float dt) {
    for (int64_t i = 0; i < n; i++) Frame(dt);
}

void World::RunSeconds(double seconds, float dt) {
    int64_t n = static_cast<int64_t>(std::llround(seconds / dt));
    RunFrames(n, dt);
}

// ---------------- delayed calls ----------------

void World::Invoke(Component& owner, const std::string& method, double delay, std::function<void()> fn) {
    invokes_.push_back({&owner, method, Time::ticks_ + Time::ToTicks(delay), Time::frame_, std::move(fn)});
}

void World::CancelInvoke(const Component& owner, const std::string* method) {
    for (auto& inv : invokes_)
        if (inv.owner.Get() == &owner && (!method || inv.method == *method)) inv.fn = nullptr;
}

bool World::IsInvoking(const Component& owner, const std::string& method) const {
    for (auto& inv : invokes_)
        if (inv.fn && inv.owner.Get() == &owner && inv.method == method) return true;
    return false;
}

void World::RunInvokes() {
    const size_t n = invokes_.size();
    std::vector<size_t> due;
    for (size_t i = 0; i < n; i++) {
        auto& inv = invokes_[i];
        if (!inv.fn || !inv.owner) continue;
        if (inv.frame < Time::frame_ && Time::ticks_ >= inv.dueTick) due.push_back(i);
    }
    std::vector<std::pair<Ref<Component>, std::function<void()>>> run;
    for (size_t i : due) run.emplace_back(invokes_[i].owner, std::exchange(invokes_[i].fn, nullptr));
    std::erase_if(invokes_, [](const Invocation& inv) { return !inv.fn || !inv.owner; });
    // An earlier call may destroy a later call's owner, which cancels it.
    for (auto& [owner, f] : run)
        if (owner) f();
}

}  // namespace eng
