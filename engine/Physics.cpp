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
    float angle = 0;
    float radius = 0;
    bool sensor = false;
    bool Same(const Shape& o) const {
        return kind == o.kind && sensor == o.sensor && Near(offset.x, o.offset.x) && Near(offset.y, o.offset.y) &&
               Near(half.x, o.half.x) && Near(half.y, o.half.y) && Near(angle, o.angle) && Near(radius, o.radius);
    }
};

struct PhysicsSystem::Slot {
    // Read every step: the collider and its fields as they were when the fixture was made.
    Collider* collider = nullptr;
    b2Fixture* fixture = nullptr;
    Vec3 center{0}, size{0};
    bool trigger = false;
    Shape shape;

    bool Matches(const Collider& c) const {
        const Vec3 sz = c.ShapeSize();
        return trigger == c.isTrigger && std::memcmp(&center, &c.center, sizeof(Vec3)) == 0 &&
               std::memcmp(&size, &sz, sizeof(Vec3)) == 0;
    }
};

// An object's Rigidbody (if any) and colliders. Kept by value in one array, fields the step reads
// first: it visits every record, and scattered records cost more than the rest of the step.
struct PhysicsSystem::Body {
    struct Link {
        const Transform* t;
        Vec3 p;
        Quat r;
        Vec3 s;
    };
    static constexpr size_t kInlineLinks = 4;

    GameObject* go = nullptr;
    const Transform* t = nullptr;  // go's, for its whole life
    Rigidbody* rb = nullptr;
    b2Body* own = nullptr;  // null while the colliders sit on the ground body
    uint32_t slots = 0;
    // The local poses up the parent chain as last seen; any difference means code moved the object.
    uint32_t links = 0;  // 0: not seen yet
    bool dead = false;
    Slot first;  // most objects have one collider
    Link chain[kInlineLinks];
    std::vector<Link> deeper;
    std::vector<Slot> more;

    Slot& slot(uint32_t i) { return i == 0 ? first : more[i - 1]; }
    const Slot& slot(uint32_t i) const { return i == 0 ? first : more[i - 1]; }
    void AddSlot(const Slot& s) {
        if (slots++ == 0)
            first = s;
        else
            more.push_back(s);
    }
    void RemoveSlot(uint32_t i) {
        if (i == 0 && !more.empty()) {
            first = more.front();
            more.erase(more.begin());
        } else if (i > 0) {
            more.erase(more.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
        slots--;
    }
    const Link& LinkAt(uint32_t i) const { return i < kInlineLinks ? chain[i] : deeper[i - kInlineLinks]; }

    bool ChainChanged() const {
        uint32_t i = 0;
        for (const Transform* t = this->t; t; t = t->parent(), i++) {
            if (i >= links) return true;
            t->SettlePose();
            const Link& l = LinkAt(i);
            if (l.t != t || std::memcmp(&l.p, &t->localPosition, sizeof(Vec3)) != 0 ||
                std::memcmp(&l.r, &t->localRotation, sizeof(Quat)) != 0 ||
                std::memcmp(&l.s, &t->localScale, sizeof(Vec3)) != 0)
                return true;
        }
        return i != links;
    }
    void Snapshot() {
        links = 0;
        deeper.clear();
        for (const Transform* t = this->t; t; t = t->parent(), links++) {
            t->SettlePose();
            Link l{t, t->localPosition, t->localRotation, t->localScale};
            if (links < kInlineLinks)
                chain[links] = l;
            else
                deeper.push_back(l);
        }
    }
    // Nothing to do for a static object: shown, in place, every collider live and unchanged. The
    // step asks this of every such object, so it stays small.
    bool Quiet() const {
        if (!go->activeInHierarchy() || go->IsDestroyPending() || (own && !own->IsEnabled()) || ChainChanged())
            return false;
        for (uint32_t i = 0; i < slots; i++) {
            const Slot& s = slot(i);
            if (!s.fixture || !s.collider->isActiveAndEnabled() || !s.Matches(*s.collider)) return false;
        }
        return true;
    }
    bool HasFixture() const {
        for (uint32_t i = 0; i < slots; i++)
            if (slot(i).fixture) return true;
        return false;
    }
};

namespace {
void DestroyFixture(b2Fixture*& f) {
    if (!f) return;
    f->GetBody()->DestroyFixture(f);
    f = nullptr;
}
}  // namespace

PhysicsSystem::PhysicsSystem(World&) : b2_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    b2_->SetAllowSleeping(false);
    b2BodyDef def;
    def.type = b2_staticBody;
    ground_ = b2_->CreateBody(&def);
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem::Body* PhysicsSystem::Find(const GameObject* go) {
    auto it = byObject_.find(go);
    return it == byObject_.end() ? nullptr : &bodies_[it->second];
}

PhysicsSystem::Body& PhysicsSystem::BodyOf(GameObject& go) {
    if (Body* b = Find(&go)) return *b;
    byObject_[&go] = static_cast<uint32_t>(bodies_.size());
    Body& b = bodies_.emplace_back();
    b.go = &go;
    b.t = go.transform();
    return b;
}

void PhysicsSystem::Add(Collider& c) {
    if (c.physicsId_ != 0) return;
    c.physicsId_ = nextId_++;
    Slot s;
    s.collider = &c;
    BodyOf(*c.gameObject()).AddSlot(s);
}

void PhysicsSystem::Add(Rigidbody& rb) {
    Body& b = BodyOf(*rb.gameObject());
    if (!b.rb) b.rb = &rb;
}

void PhysicsSystem::Promote(Body& b) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.fixedRotation = true;
    def.allowSleep = false;
    b.own = b2_->CreateBody(&def);
    // The fixtures are made again in the new body's frame.
    for (uint32_t i = 0; i < b.slots; i++) DestroyFixture(b.slot(i).fixture);
}

void PhysicsSystem::Compact() {
    if (dead_ == 0) return;
    std::erase_if(bodies_, [](const Body& b) { return b.dead; });
    byObject_.clear();
    for (uint32_t i = 0; i < bodies_.size(); i++) byObject_[bodies_[i].go] = i;
    dead_ = 0;
}

// ---------------- transforms -> bodies ----------------

void PhysicsSystem::Sync() {
    withBody_.clear();
    for (uint32_t i = 0; i < bodies_.size(); i++) {
        Body& b = bodies_[i];
        if (b.dead) continue;
        if (!b.rb && b.Quiet()) continue;
        if (SyncBody(b)) withBody_.push_back(i);
    }
}

bool PhysicsSystem::SyncBody(Body& b) {
    GameObject& go = *b.go;
    const bool active = go.activeInHierarchy() && !go.IsDestroyPending();
    // A Rigidbody switched off or on its way out leaves its colliders static.
    const bool moving = b.rb && active && b.rb->isActiveAndEnabled();
    if (moving && !b.own) {
        Promote(b);
        b.links = 0;  // placed afresh below
    }
    if (b.own) {
        const b2BodyType type = !moving ? b2_staticBody : b.rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
        // A hidden object leaves the broad phase whole; its fixtures wait for it to come back.
        if (b.own->IsEnabled() != active) b.own->SetEnabled(active);
        if (!active) return false;
        if (b.own->GetType() != type) b.own->SetType(type);
    } else if (!active) {
        for (uint32_t i = 0; i < b.slots; i++) DestroyFixture(b.slot(i).fixture);
        return false;
    }

    const bool moved = b.ChainChanged();
    GroundPose pose;
    if (moved) {
        const bool seen = b.links != 0;
        b.Snapshot();
        // Moved by code after it was placed: it will likely move again, so give it its own body.
        if (seen && !b.own && b.HasFixture()) Promote(b);
        pose = GroundPose::Of(*go.transform());
        if (!Finite(pose.origin) || !Finite(pose.right)) {
            // A broken transform takes no part rather than poisoning the world.
            for (uint32_t i = 0; i < b.slots; i++) DestroyFixture(b.slot(i).fixture);
            b.links = 0;
            return false;
        }
        if (b.own) {
            const b2Vec2 p(pose.origin.x, pose.origin.y);
            const float angle = std::atan2(pose.right.y, pose.right.x);
            if (!(b.own->GetPosition() == p) || b.own->GetAngle() != angle) b.own->SetTransform(p, angle);
        }
    }
    bool havePose = moved;
    b2Body* body = b.own ? b.own : ground_;
    for (uint32_t i = 0; i < b.slots; i++) {
        Slot& s = b.slot(i);
        Collider& c = *s.collider;
        if (!c.isActiveAndEnabled()) {
            DestroyFixture(s.fixture);
            continue;
        }
        if (s.fixture && !moved && s.Matches(c)) continue;
        s.center = c.center;
        s.size = c.ShapeSize();
        s.trigger = c.isTrigger;
        if (!havePose) {
            pose = GroundPose::Of(*go.transform());
            havePose = true;
        }
        const ColliderFootprint fp = c.Footprint(pose);
        // Own body: its frame is the object's. Ground body: world coordinates, boxes turned by yaw.
        const Vec2 origin = b.own ? pose.origin : Vec2(0, 0);
        const Vec2 axisX = b.own ? pose.right : Vec2(1, 0);
        const Vec2 axisY = b.own ? pose.forward : Vec2(0, 1);
        Shape shape;
        shape.kind = fp.shape;
        const Vec2 d = fp.center - origin;
        shape.offset = Vec2(Dot(d, axisX), Dot(d, axisY));
        shape.half = Vec2(std::max(fp.halfSize.x, kMinExtent), std::max(fp.halfSize.y, kMinExtent));
        shape.angle = b.own ? 0 : std::atan2(pose.right.y, pose.right.x);
        shape.radius = std::max(fp.radius, kMinExtent);
        shape.sensor = c.isTrigger;
        if (!Finite(shape.offset) || !Finite(shape.half) || !Finite(shape.radius) || !Finite(shape.angle)) {
            DestroyFixture(s.fixture);
            continue;
        }
        if (s.fixture && shape.Same(s.shape)) continue;
        DestroyFixture(s.fixture);
        s.shape = shape;

        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef def;
        if (shape.kind == ColliderFootprint::Shape::Box) {
            box.SetAsBox(shape.half.x, shape.half.y, b2Vec2(shape.offset.x, shape.offset.y), shape.angle);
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
        s.fixture = body->CreateFixture(&def);
    }
    return moving;
}

// ---------------- the step ----------------

void PhysicsSystem::PhysicsStep() {
    Compact();
    Sync();
    for (uint32_t i : withBody_) {
        Body& b = bodies_[i];
        const Vec3& v = b.rb->velocity;
        const bool dynamic = b.own->GetType() == b2_dynamicBody;
        b.own->SetLinearVelocity(dynamic && Finite(v.x) && Finite(v.z) ? b2Vec2(v.x, v.z) : b2Vec2(0, 0));
        b.own->SetAngularVelocity(0);
    }
    b2_->Step(Time::fixedDeltaTime(), kVelocityIterations, kPositionIterations);
    WriteBack();

    scratch_.clear();
    FindPairs(scratch_);
    Events events;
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
    for (uint32_t i : withBody_) {
        Body& b = bodies_[i];
        if (b.own->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b.own->GetPosition();
        const b2Vec2 v = b.own->GetLinearVelocity();
        b.rb->velocity.x = v.x;
        b.rb->velocity.z = v.y;
        Transform& t = *b.go->transform();
        Vec3 wp = t.position();
        if (wp.x == p.x && wp.z == p.y) continue;
        wp.x = p.x;
        wp.z = p.y;
        t.SetPosition(wp);
        b.Snapshot();
    }
}

void PhysicsSystem::FindPairs(std::vector<Pair>& out) {
    // Only bodies with a Rigidbody look for partners, so two static colliders never pair.
    for (uint32_t i : withBody_) {
        Body& b = bodies_[i];
        for (uint32_t k = 0; k < b.slots; k++) {
            b2Fixture* f = b.slot(k).fixture;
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
    // The kept list is taken for this delivery (one made from inside a callback starts empty)
    // and handed back after it.
    std::vector<Ref<Component>> targets = std::move(sendSpare_);
    targets.clear();
    targets.reserve(go->components().size());
    for (auto& c : go->components())
        if (c.get() != go->transform()) targets.emplace_back(c.get());
    for (auto& r : targets) {
        if (!self || !partner || !go->activeInHierarchy() || go->IsDestroyPending()) break;
        Component* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        switch (kind) {
            case Contact::Enter: c->OnTriggerEnter(other); break;
            case Contact::Stay: c->OnTriggerStay(other); break;
            case Contact::Exit: c->OnTriggerExit(other); break;
        }
    }
    if (targets.capacity() > sendSpare_.capacity()) sendSpare_ = std::move(targets);
}

// ---------------- removal ----------------

// Its partners see a removed collider leave at once: after this it no longer exists.
void PhysicsSystem::TakePairsOf(const Collider& c, Events& exits) {
    std::erase_if(pairs_, [&](const Pair& p) {
        if (p.trigger != &c && p.other != &c) return false;
        exits.emplace_back(Contact::Exit, p);
        return true;
    });
}

void PhysicsSystem::OnComponentDestroyed(Component& c) {
    if (auto* col = ComponentCast<Collider>(&c)) {
        Body* b = col->physicsId_ != 0 ? Find(col->gameObject()) : nullptr;
        if (!b) return;
        for (uint32_t i = 0; i < b->slots; i++)
            if (b->slot(i).collider == col) {
                DestroyFixture(b->slot(i).fixture);
                b->RemoveSlot(i);
                break;
            }
        Events exits;
        TakePairsOf(*col, exits);
        Dispatch(exits);  // may add bodies: `b` is not used after this
        return;
    }
    if (auto* rb = ComponentCast<Rigidbody>(&c)) {
        Body* b = Find(rb->gameObject());
        if (b && b->rb == rb) b->rb = nullptr;
    }
}

void PhysicsSystem::OnDestroyed(GameObject& go) {
    Body* b = Find(&go);
    if (!b) return;
    Events exits;
    for (uint32_t i = 0; i < b->slots; i++) {
        DestroyFixture(b->slot(i).fixture);
        TakePairsOf(*b->slot(i).collider, exits);
    }
    if (b->own) b2_->DestroyBody(b->own);
    b->own = nullptr;
    b->slots = 0;
    b->more.clear();
    b->dead = true;
    dead_++;
    byObject_.erase(&go);
    Dispatch(exits);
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
    for (const Body& b : bodies_) {
        if (b.dead || b.rb || !b.go->activeInHierarchy() || b.go->IsDestroyPending()) continue;
        for (uint32_t i = 0; i < b.slots; i++) {
            const Collider& c = *b.slot(i).collider;
            if (c.isActiveAndEnabled() && !c.isTrigger) fn(c.WorldFootprint());
        }
    }
}

}  // namespace eng
