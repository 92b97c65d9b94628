#include "engine/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Time.h"

namespace eng {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Box2D cannot take a zero-area shape; a collider scaled to nothing becomes a speck.
constexpr float kMinExtent = 0.001f;
// Shapes recomputed after a move differ by rounding only; that must not rebuild fixtures.
constexpr float kShapeTolerance = 1e-5f;

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec2 v) { return Finite(v.x) && Finite(v.y); }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
bool Near(float a, float b) { return std::abs(a - b) <= kShapeTolerance * std::max(1.0f, std::abs(a)); }

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

template <class F>
struct QueryFn : b2QueryCallback {
    F fn;
    explicit QueryFn(F f) : fn(std::move(f)) {}
    bool ReportFixture(b2Fixture* f) override {
        fn(f);
        return true;
    }
};
template <class F>
void Query(b2World& w, const b2AABB& box, F fn) {
    QueryFn<F> q(std::move(fn));
    w.QueryAABB(&q, box);
}
}  // namespace

// A collider's shape in its body's frame.
struct PhysicsSystem::Shape {
    ColliderFootprint::Shape kind = ColliderFootprint::Shape::Box;
    Vec2 offset{0, 0};
    Vec2 half{0, 0};
    float radius = 0;
    bool sensor = false;
    bool Same(const Shape& o) const {
        return kind == o.kind && sensor == o.sensor && Near(offset.x, o.offset.x) && Near(offset.y, o.offset.y) &&
               Near(half.x, o.half.x) && Near(half.y, o.half.y) && Near(radius, o.radius);
    }
};

struct PhysicsSystem::Slot {
    Collider* collider = nullptr;
    uint64_t id = 0;
    b2Fixture* fixture = nullptr;
    Shape shape;
    // The collider's fields when the fixture was made.
    Vec3 center{0}, size{0};
    bool trigger = false;
};

// One b2Body per object: its Rigidbody (if any) and all its colliders.
struct PhysicsSystem::Body {
    struct Link {
        const Transform* t;
        Vec3 p;
        Quat r;
        Vec3 s;
    };
    GameObject* go;
    Rigidbody* rb = nullptr;
    b2Body* body = nullptr;
    std::vector<Slot> slots;
    // The local poses up the parent chain as last seen; any difference means code moved the object.
    std::vector<Link> chain;

    bool ChainChanged() const {
        size_t i = 0;
        for (const Transform* t = go->transform(); t; t = t->parent(), i++) {
            if (i >= chain.size()) return true;
            const Link& l = chain[i];
            if (l.t != t || std::memcmp(&l.p, &t->localPosition, sizeof(Vec3)) != 0 ||
                std::memcmp(&l.r, &t->localRotation, sizeof(Quat)) != 0 ||
                std::memcmp(&l.s, &t->localScale, sizeof(Vec3)) != 0)
                return true;
        }
        return i != chain.size();
    }
    void Snapshot() {
        chain.clear();
        for (const Transform* t = go->transform(); t; t = t->parent())
            chain.push_back({t, t->localPosition, t->localRotation, t->localScale});
    }
};

PhysicsSystem::PhysicsSystem(World&) : b2_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    b2_->SetAllowSleeping(false);
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem::Body& PhysicsSystem::BodyOf(GameObject& go) {
    auto it = byObject_.find(&go);
    if (it != byObject_.end()) return *it->second;
    auto b = std::make_unique<Body>();
    b->go = &go;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.fixedRotation = true;
    def.allowSleep = false;
    b->body = b2_->CreateBody(&def);
    Body& ref = *b;
    byObject_[&go] = &ref;
    bodies_.push_back(std::move(b));
    return ref;
}

void PhysicsSystem::Add(Collider& c) {
    if (c.physicsId_ != 0) return;
    c.physicsId_ = nextId_++;
    Slot s;
    s.collider = &c;
    s.id = c.physicsId_;
    BodyOf(*c.gameObject()).slots.push_back(s);
}

void PhysicsSystem::Add(Rigidbody& rb) {
    Body& b = BodyOf(*rb.gameObject());
    if (!b.rb) b.rb = &rb;
}

void PhysicsSystem::DestroyFixture(Slot& s) {
    if (!s.fixture) return;
    s.fixture->GetBody()->DestroyFixture(s.fixture);
    s.fixture = nullptr;
}

// ---------------- transforms -> bodies ----------------

void PhysicsSystem::Sync() {
    for (auto& b : bodies_) SyncBody(*b);
}

void PhysicsSystem::SyncBody(Body& b) {
    GameObject& go = *b.go;
    const bool active = go.activeInHierarchy() && !go.IsDestroyPending();
    const b2BodyType type = !b.rb ? b2_staticBody : b.rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
    if (b.body->GetType() != type) b.body->SetType(type);
    // A hidden object leaves the broad phase whole; its fixtures wait for it to come back.
    if (b.body->IsEnabled() != active) b.body->SetEnabled(active);
    if (!active) return;

    const bool moved = b.ChainChanged();
    GroundPose pose;
    if (moved) {
        b.Snapshot();
        pose = GroundPose::Of(*go.transform());
        if (!Finite(pose.origin) || !Finite(pose.right)) {
            // A broken transform takes no part rather than poisoning the world.
            for (Slot& s : b.slots) DestroyFixture(s);
            b.chain.clear();
            return;
        }
        const b2Vec2 p(pose.origin.x, pose.origin.y);
        const float angle = std::atan2(pose.right.y, pose.right.x);
        if (!(b.body->GetPosition() == p) || b.body->GetAngle() != angle) b.body->SetTransform(p, angle);
    }
    bool havePose = moved;
    for (Slot& s : b.slots) {
        Collider& c = *s.collider;
        if (!c.isActiveAndEnabled()) {
            DestroyFixture(s);
            continue;
        }
        const Vec3 size = c.ShapeSize();
        const bool fieldsSame = std::memcmp(&s.center, &c.center, sizeof(Vec3)) == 0 &&
                                std::memcmp(&s.size, &size, sizeof(Vec3)) == 0 && s.trigger == c.isTrigger;
        if (s.fixture && !moved && fieldsSame) continue;
        s.center = c.center;
        s.size = size;
        s.trigger = c.isTrigger;
        if (!havePose) {
            pose = GroundPose::Of(*go.transform());
            havePose = true;
        }
        const ColliderFootprint fp = c.Footprint(pose);
        Shape shape;
        shape.kind = fp.shape;
        const Vec2 d = fp.center - pose.origin;
        shape.offset = Vec2(Dot(d, pose.right), Dot(d, pose.forward));
        shape.half = Vec2(std::max(fp.halfSize.x, kMinExtent), std::max(fp.halfSize.y, kMinExtent));
        shape.radius = std::max(fp.radius, kMinExtent);
        shape.sensor = c.isTrigger;
        if (!Finite(shape.offset) || !Finite(shape.half) || !Finite(shape.radius)) {
            DestroyFixture(s);
            continue;
        }
        if (s.fixture && shape.Same(s.shape)) continue;
        DestroyFixture(s);
        s.shape = shape;

        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef def;
        if (shape.kind == ColliderFootprint::Shape::Box) {
            box.SetAsBox(shape.half.x, shape.half.y, b2Vec2(shape.offset.x, shape.offset.y), 0);
            def.shape = &box;
        } else {
            circle.m_p.Set(shape.offset.x, shape.offset.y);
            circle.m_radius = shape.radius;
            def.shape = &circle;
        }
        def.density = 1;
        def.friction = 0;  // bodies slide along walls
        def.restitution = 0;
        def.isSensor = shape.sensor;
        // Trigger pairs are found by query after the step; Box2D need not track sensor contacts.
        if (shape.sensor) def.filter.maskBits = 0;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        s.fixture = b.body->CreateFixture(&def);
    }
}

// ---------------- the step ----------------

void PhysicsSystem::PhysicsStep() {
    Sync();
    for (auto& b : bodies_) {
        if (!b->rb || !b->body->IsEnabled()) continue;
        const Vec3& v = b->rb->velocity;
        const bool dynamic = b->body->GetType() == b2_dynamicBody;
        b->body->SetLinearVelocity(dynamic && Finite(v.x) && Finite(v.z) ? b2Vec2(v.x, v.z) : b2Vec2(0, 0));
        b->body->SetAngularVelocity(0);
    }
    b2_->Step(Time::fixedDeltaTime(), kVelocityIterations, kPositionIterations);
    WriteBack();

    scratch_.clear();
    FindPairs(scratch_);
    std::vector<std::pair<Contact, Pair>> events;
    // Both lists are sorted: one merge gives the exits, the enters and the stays.
    std::vector<Pair> enters, stays;
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < scratch_.size()) {
        if (j == scratch_.size() || (i < pairs_.size() && pairs_[i] < scratch_[j])) {
            events.emplace_back(Contact::Exit, pairs_[i++]);
        } else if (i == pairs_.size() || scratch_[j] < pairs_[i]) {
            enters.push_back(scratch_[j++]);
        } else {
            stays.push_back(scratch_[j++]);
            i++;
        }
    }
    for (auto& p : enters) events.emplace_back(Contact::Enter, p);
    for (auto& p : stays) events.emplace_back(Contact::Stay, p);
    pairs_.swap(scratch_);
    Dispatch(events);
}

void PhysicsSystem::WriteBack() {
    for (auto& b : bodies_) {
        if (!b->rb || !b->body->IsEnabled() || b->body->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b->body->GetPosition();
        const b2Vec2 v = b->body->GetLinearVelocity();
        b->rb->velocity.x = v.x;
        b->rb->velocity.z = v.y;
        Transform& t = *b->go->transform();
        Vec3 wp = t.position();
        if (wp.x == p.x && wp.z == p.y) continue;
        wp.x = p.x;
        wp.z = p.y;
        t.SetPosition(wp);
        b->Snapshot();
    }
}

void PhysicsSystem::FindPairs(std::vector<Pair>& out) {
    // Only bodies with a Rigidbody look for partners, so two static colliders never pair.
    for (auto& b : bodies_) {
        if (!b->rb || !b->body->IsEnabled()) continue;
        for (Slot& s : b->slots) {
            b2Fixture* f = s.fixture;
            if (!f) continue;
            Query(*b2_, f->GetAABB(0), [&](b2Fixture* g) {
                if (g->GetBody() == f->GetBody() || (!f->IsSensor() && !g->IsSensor())) return;
                if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                   g->GetBody()->GetTransform()))
                    return;
                Collider* cf = ColliderOf(f);
                Collider* cg = ColliderOf(g);
                // Two triggers: the earlier one counts as the trigger, so the pair has one name.
                bool fIsTrigger = f->IsSensor() && (!g->IsSensor() || cf->physicsId_ < cg->physicsId_);
                Collider* trig = fIsTrigger ? cf : cg;
                Collider* other = fIsTrigger ? cg : cf;
                out.push_back({trig->physicsId_, other->physicsId_, trig, other});
            });
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---------------- callbacks ----------------

void PhysicsSystem::Dispatch(const std::vector<std::pair<Contact, Pair>>& events) {
    if (events.empty()) return;
    // Callbacks may destroy anything at once; hold handles, not pointers.
    struct Held {
        Contact kind;
        Ref<Collider> trigger, other;
    };
    std::vector<Held> held;
    held.reserve(events.size());
    for (auto& [kind, p] : events) held.push_back({kind, p.trigger, p.other});
    for (auto& h : held) {
        if (!h.trigger || !h.other) continue;
        Send(h.trigger->gameObject(), h.kind, h.other.Get());
        if (!h.trigger || !h.other) continue;
        Send(h.other->gameObject(), h.kind, h.trigger.Get());
    }
}

void PhysicsSystem::Send(GameObject* go, Contact kind, Collider* other) {
    if (!go->activeInHierarchy() || go->IsDestroyPending()) return;
    Ref<GameObject> self(go);
    Ref<Collider> partner(other);
    std::vector<Ref<Component>> targets;
    targets.reserve(go->components().size());
    for (auto& c : go->components())
        if (c.get() != go->transform()) targets.emplace_back(c.get());
    for (auto& r : targets) {
        if (!self || !partner || !go->activeInHierarchy() || go->IsDestroyPending()) return;
        Component* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        switch (kind) {
            case Contact::Enter: c->OnTriggerEnter(other); break;
            case Contact::Stay: c->OnTriggerStay(other); break;
            case Contact::Exit: c->OnTriggerExit(other); break;
        }
    }
}

// ---------------- removal ----------------

void PhysicsSystem::DropCollider(Collider& c) {
    auto it = byObject_.find(c.gameObject());
    if (it == byObject_.end()) return;
    auto& slots = it->second->slots;
    for (size_t k = 0; k < slots.size(); k++)
        if (slots[k].collider == &c) {
            DestroyFixture(slots[k]);
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    // Its partners see it leave now: after this it no longer exists.
    std::vector<std::pair<Contact, Pair>> exits;
    std::erase_if(pairs_, [&](const Pair& p) {
        if (p.trigger != &c && p.other != &c) return false;
        exits.emplace_back(Contact::Exit, p);
        return true;
    });
    Dispatch(exits);
}

void PhysicsSystem::OnComponentDestroyed(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        if (col->physicsId_ != 0) DropCollider(*col);
        return;
    }
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        auto it = byObject_.find(rb->gameObject());
        if (it != byObject_.end() && it->second->rb == rb) it->second->rb = nullptr;
    }
}

void PhysicsSystem::OnDestroyed(GameObject& go) {
    auto it = byObject_.find(&go);
    if (it == byObject_.end()) return;
    Body* b = it->second;
    while (!b->slots.empty()) DropCollider(*b->slots.back().collider);
    b2_->DestroyBody(b->body);
    byObject_.erase(it);
    std::erase_if(bodies_, [&](const std::unique_ptr<Body>& p) { return p.get() == b; });
}

// ---------------- queries ----------------

std::vector<Collider*> PhysicsSystem::OverlapCircle(const Vec3& center, float radius, bool includeTriggers) {
    std::vector<Collider*> out;
    if (!Finite(center.x) || !Finite(center.z) || !Finite(radius) || radius < 0) return out;
    Sync();
    b2CircleShape probe;
    probe.m_p.Set(center.x, center.z);
    probe.m_radius = std::max(radius, kMinExtent);
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    probe.ComputeAABB(&box, identity, 0);
    Query(*b2_, box, [&](b2Fixture* f) {
        if (!includeTriggers && f->IsSensor()) return;
        if (b2TestOverlap(&probe, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
            out.push_back(ColliderOf(f));
    });
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->physicsId_ < b->physicsId_; });
    return out;
}

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                            bool includeTriggers) {
    const Vec2 d(direction.x, direction.z);
    const float len = std::sqrt(Dot(d, d));
    if (!(len > 1e-6f) || !(maxDistance > 0) || !Finite(origin.x) || !Finite(origin.z)) return false;
    Sync();
    const float reach = std::min(maxDistance, 1e6f);
    const b2Vec2 p1(origin.x, origin.z);
    const b2Vec2 p2(origin.x + d.x / len * reach, origin.z + d.y / len * reach);

    struct Nearest : b2RayCastCallback {
        bool triggers;
        Collider* best = nullptr;
        float fraction = 2;
        b2Vec2 point, normal;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            if (!triggers && f->IsSensor()) return -1;
            Collider* c = ColliderOf(f);
            // Equal distances go to the earlier collider, whatever order the tree reports them in.
            if (frac < fraction || (frac == fraction && c->physicsId_ < best->physicsId_)) {
                best = c;
                fraction = frac;
                point = p;
                normal = n;
            }
            return frac;
        }
    } cb;
    cb.triggers = includeTriggers;
    b2_->RayCast(&cb, p1, p2);
    if (!cb.best) return false;
    if (hit) {
        hit->collider = cb.best;
        hit->point = Vec3(cb.point.x, origin.y, cb.point.y);
        hit->normal = Vec3(cb.normal.x, 0, cb.normal.y);
        hit->distance = cb.fraction * reach;
    }
    return true;
}

void PhysicsSystem::ForEachStaticSolid(const std::function<void(const ColliderFootprint&)>& fn) const {
    for (auto& b : bodies_) {
        if (b->rb || !b->go->activeInHierarchy() || b->go->IsDestroyPending()) continue;
        for (const Slot& s : b->slots)
            if (s.collider->isActiveAndEnabled() && !s.collider->isTrigger) fn(s.collider->WorldFootprint());
    }
}

}  // namespace eng
