/*
 * Reduces colliders to flat shapes on the world x/z plane, where a Vec2's y holds world z.
 * GroundPose::Of extracts an object's frame once, and each Footprint override takes that pose,
 * lets PlacedFootprint set centre and axes, then adds its own scaled size. The resulting
 * ColliderFootprint answers point and bounds queries without going back to the transform.
 */
#include "engine/Collider.h"

#include <cmath>

#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/Rigidbody.h"

namespace eng {

namespace {
Vec2 Flat(const Vec3& v) { return {v.x, v.z}; }

// The world x/z direction of a local axis; a tilted axis that points up falls back to the other one.
Vec2 FlatUnit(const Vec3& v) {
    Vec2 f = Flat(v);
    float len = std::sqrt(f.x * f.x + f.y * f.y);
    // Renormalizing undoes the shortening from tilt: (0, 0.87, 0.5) flattens to (0, 0.5) and
    // returns (0, 1). A near-vertical axis returns zero, which Of tests for.
    return len > 1e-4f ? f / len : Vec2(0, 0);
}
}  // namespace

GroundPose GroundPose::Of(const Transform& t) {
    GroundPose p;
    p.localToWorld = t.localToWorldMatrix();
    p.scale = t.lossyScale();
    p.origin = Vec2(p.localToWorld[3].x, p.localToWorld[3].z);
    Quat q = t.rotation();
    Vec2 r = FlatUnit(q * Vec3(1, 0, 0));
    Vec2 f = FlatUnit(q * Vec3(0, 0, 1));
    // The pair must stay a proper rotation of the plane: forward is right turned a quarter.
    if (r != Vec2(0, 0))
        f = Vec2(-r.y, r.x);
    else if (f != Vec2(0, 0))
        r = Vec2(f.y, -f.x);
    else
        r = Vec2(1, 0), f = Vec2(0, 1);
    p.right = r;
    p.forward = f;
    return p;
}

bool ColliderFootprint::Contains(Vec2 p) const {
    Vec2 d = p - center;
    if (shape == Shape::Circle) return d.x * d.x + d.y * d.y <= radius * radius;
    // Projecting onto the unit axes gives box-local coordinates; edges count as inside.
    return std::abs(d.x * right.x + d.y * right.y) <= halfSize.x &&
           std::abs(d.x * forward.x + d.y * forward.y) <= halfSize.y;
}

Vec2 ColliderFootprint::Max() const {
    if (shape == Shape::Circle) return center + Vec2(radius, radius);
    // Each half side adds its reach along the world axis: halfSize (2, 1) turned 45 degrees gives
    // about 2.12 both ways.
    Vec2 e(std::abs(right.x) * halfSize.x + std::abs(forward.x) * halfSize.y,
           std::abs(right.y) * halfSize.x + std::abs(forward.y) * halfSize.y);
    return center + e;
}

// Both shapes are symmetric about center, so Min mirrors Max: centre 5 and Max 7 give 3.
Vec2 ColliderFootprint::Min() const { return center * 2.0f - Max(); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject()->GetComponent<Rigidbody>(); }

// Awake and OnEnable both register, so Add must accept a collider it already has.
void Collider::Awake() { gameObject()->world()->GetSystem<PhysicsSystem>().Add(*this); }
void Collider::OnEnable() { gameObject()->world()->GetSystem<PhysicsSystem>().Add(*this); }

ColliderFootprint Collider::PlacedFootprint(const GroundPose& pose, ColliderFootprint::Shape shape) const {
    ColliderFootprint f;
    f.shape = shape;
    // With w = 1 the offset is scaled, rotated and translated before height is dropped.
    f.center = Flat(Vec3(pose.localToWorld * Vec4(center, 1)));
    f.right = pose.right;
    f.forward = pose.forward;
    f.collider = this;
    return f;
}

ColliderFootprint BoxCollider::Footprint(const GroundPose& pose) const {
    ColliderFootprint f = PlacedFootprint(pose, ColliderFootprint::Shape::Box);
    // A mirrored scale must not yield a negative half size, which Contains could never satisfy.
    f.halfSize = Vec2(std::abs(size.x * pose.scale.x), std::abs(size.z * pose.scale.z)) * 0.5f;
    return f;
}

ColliderFootprint CircleCollider::Footprint(const GroundPose& pose) const {
    ColliderFootprint f = PlacedFootprint(pose, ColliderFootprint::Shape::Circle);
    f.radius = std::abs(radius) * RadiusScale(pose.scale);
    return f;
}

// Height scale is ignored here: scale (1, 5, 2) gives 2, but 5 for a sphere.
float CircleCollider::RadiusScale(const Vec3& s) const { return std::max(std::abs(s.x), std::abs(s.z)); }
float SphereCollider::RadiusScale(const Vec3& s) const {
    return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

}  // namespace eng
