/*
 * Implements the scene tree: objects own components, transforms link objects into parents and
 * children, and components reach the world through their object. Transforms store only local
 * values, so world values are worked out by walking the parent chain, settling any deferred pose
 * on the levels whose position or rotation is used. Hiding or showing an object, or moving it to
 * another parent, ends in RefreshActive, which carries the effective state down the subtree.
 * Changes are stored before the world is notified, so its callbacks see the new state.
 */
#include "engine/GameObject.h"

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

const TypeInfo* TypeInfoOf(const std::type_info& t) { return TypeRegistry::Get().Find(t); }

// ---------------- Component ----------------

Component::~Component() = default;

// go_ is null until GameObject::Attach sets it, so this and name() can't be used from a
// component's constructor.
Transform* Component::transform() const { return go_->transform(); }
const std::string& Component::name() const { return go_->name; }

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy() && !destroyPending_; }

void Component::SetEnabled(bool e) {
    // Setting the same value again returns here, so the world hears of real changes only.
    if (enabled_ == e) return;
    enabled_ = e;
    if (go_ && go_->world_) go_->world_->OnEnabledChanged(*this);
}

// Needs an attached component whose object is already in a world; both pointers are followed
// unchecked.
TaskHandle Component::StartTask(Task t) { return go_->world_->StartTask(*this, std::move(t)); }
void Component::StopTask(TaskHandle& h) {
    if (go_ && go_->world_) go_->world_->StopTask(h);
    // The handle is cleared even when there is no world to ask, so the caller is never left
    // holding a stale one.
    h = {};
}
void Component::StopAllTasks() { go_->world_->StopTasksOf(*this); }

void Component::Invoke(const std::string& method, float delay, std::function<void()> fn) {
    go_->world_->Invoke(*this, method, delay, std::move(fn));
}
void Component::CancelInvoke(const std::string& method) { go_->world_->CancelInvoke(*this, &method); }
void Component::CancelInvoke() { go_->world_->CancelInvoke(*this, nullptr); }
bool Component::IsInvoking(const std::string& method) const { return go_->world_->IsInvoking(*this, method); }

// ---------------- Transform ----------------

int Transform::GetSiblingIndex() const {
    // A root has no parent list to search, so every root reports 0, the same as a first child.
    if (!parent_) return 0;
    auto& c = parent_->children_;
    for (size_t i = 0; i < c.size(); i++)
        if (c[i] == this) return static_cast<int>(i);
    return 0;
}

// Walks one path part at a time: "Arm/../Leg" goes to child Arm, back up, then to child Leg. An
// empty path gives this transform, and a leading slash stays here instead of jumping to the root.
// A missing child, or ".." above a root, makes cur null and ends the walk with null. Inactive
// children are found; those awaiting destruction are skipped.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        if (part == "..") {
            next = cur->parent_;
        } else if (part == "." || part.empty()) {
            next = cur;
        } else {
            for (Transform* ch : cur->children_)
                if (ch->gameObject()->name == part && !ch->gameObject()->IsDestroyPending()) {
                    next = ch;
                    break;
                }
        }
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    for (Transform* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    // World values depend on the parent chain, so they must be read before parent_ changes.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides the new parent's scale out: world scale 2 under a parent scaled 4 gives local
        // 0.5. An axis where the parent's scale is 0 can't be divided and takes the world value as
        // it is.
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Comes last because it can run callbacks, which should find the new parent and local values
    // in place. No parent counts as an active one.
    gameObject()->RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

Mat4 Transform::localToWorldMatrix() const {
    SettlePose();
    // Read right to left: a point is scaled, then rotated, then moved, and only then handed to the
    // parent's matrix.
    Mat4 m = glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation) * glm::scale(Mat4(1), localScale);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

Vec3 Transform::TransformPoint(const Vec3& point) const {
    Vec3 p = point;
    // Climbs from this level to the root. With scale 2, no rotation and position (5,0,0), the
    // point (1,0,0) becomes (7,0,0) before the parent's turn.
    for (const Transform* t = this; t; t = t->parent_) {
        t->SettlePose();
        p = t->localPosition + t->localRotation * (t->localScale * p);
    }
    return p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& point) const {
    // Undo the levels from the root down; a zero scale flattens its axis to 0.
    const Transform* chain[64];
    int n = 0;
    for (const Transform* t = this; t; t = t->parent_) {
        // A chain deeper than 64 levels doesn't fit the fixed array, so the original point goes
        // through the full inverse matrix instead.
        if (n == 64) return Vec3(worldToLocalMatrix() * Vec4(point, 1));
        t->SettlePose();
        chain[n++] = t;
    }
    Vec3 p = point;
    while (n > 0) {
        const Transform* t = chain[--n];
        // Undoes the steps of TransformPoint in reverse order: move, rotation, then scale.
        p = glm::inverse(t->localRotation) * (p - t->localPosition);
        const Vec3& s = t->localScale;
        p = Vec3(s.x != 0 ? p.x / s.x : 0, s.y != 0 ? p.y / s.y : 0, s.z != 0 ? p.z / s.z : 0);
    }
    return p;
}

Vec3 Transform::position() const {
    SettlePose();
    // The local position is a point in the parent's space, so this transform's own rotation and
    // scale play no part.
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}
// A write to a limb settles its pose first, or the pose written later would undo it.
void Transform::SetPosition(const Vec3& p) {
    SettlePose();
    localPosition = parent_ ? parent_->InverseTransformPoint(p) : p;
}
Quat Transform::rotation() const {
    SettlePose();
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}
void Transform::SetRotation(const Quat& q) {
    SettlePose();
    // Normalising keeps rounding errors from building up in the quaternion's length over repeated
    // writes.
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
}
// Poses move and turn limbs but never scale them: no settling here.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : localScale; }
void Transform::LookAt(const Vec3& worldPoint) {
    Vec3 d = worldPoint - position();
    // A target at practically the same position gives no direction, so the rotation is left alone.
    if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d));
}

// ---------------- GameObject ----------------

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() {
    // Components go first (last added first), the transform last.
    while (!components_.empty()) components_.pop_back();
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t callbacks) {
    Component* raw = c.get();
    raw->go_ = this;
    raw->type_ = type;
    raw->callbacks_ = callbacks;
    components_.push_back(std::move(c));
    // The world is told only after the back pointer, type and callback bits are set and the object
    // owns the component.
    if (world_) world_->OnComponentAttached(*raw);
    return raw;
}

// The counterpart of the AddComponent template for a type known only at run time: factory and
// callback bits come from the TypeInfo.
Component* GameObject::AddComponentOfType(const TypeInfo& t) { return Attach(t.create(), &t, t.callbacks); }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // Under a hidden parent only the object's own flag changes; the effective state stays false
    // until the parent is shown.
    RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend on this object's effective state, so if it stays the same the whole subtree
    // can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (world_) world_->OnActiveChanged(*this, now);
    // A callback above may have changed the subtree; read the current state.
    if (activeInHierarchy_ != now) return;
    // Iterates over a copy, since callbacks further down may re-parent objects and change the
    // child list.
    auto kids = transform_->children();
    for (Transform* ch : kids) ch->gameObject()->RefreshActive(now);
}

std::string GameObject::Path() const {
    std::string p;
    for (const Transform* t = transform_; t; t = t->parent()) p = "/" + t->gameObject()->name + p;
    return p;
}

}  // namespace eng
