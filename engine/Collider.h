// Colliders on the ground plane: a box is the x/z footprint of a 3D box turned by the object's yaw,
// a circle is a vertical cylinder. Triggers report contacts; solid ones block dynamic bodies.
#pragma once
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace eng {

class Rigidbody;
class PhysicsSystem;

// A collider's shape in world ground-plane coordinates: .x is world x, .y is world z.
struct ColliderFootprint {
    enum class Shape : uint8_t { Box, Circle };
    Shape shape = Shape::Box;
    Vec2 center{0, 0};
    Vec2 right{1, 0};    // the box's own x axis
    Vec2 forward{0, 1};  // the box's own z axis
    Vec2 halfSize{0, 0};
    float radius = 0;
    const Collider* collider = nullptr;

    bool Contains(Vec2 p) const;
    // Axis-aligned bounds.
    Vec2 Min() const;
    Vec2 Max() const;
};

// The ground-plane frame of an object: what every collider on it needs to place its shape.
struct GroundPose {
    Mat4 localToWorld{1};
    Vec3 scale{1, 1, 1};
    Vec2 origin{0, 0};
    Vec2 right{1, 0};
    Vec2 forward{0, 1};
    static GroundPose Of(const Transform& t);
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};

    template <class F> static void Reflect(F& f) {
        f("isTrigger", &Collider::isTrigger);
        f("center", &Collider::center);
    }

    // The Rigidbody this collider moves with (one on its own object), or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    ColliderFootprint WorldFootprint() const { return Footprint(GroundPose::Of(*transform())); }
    virtual ColliderFootprint Footprint(const GroundPose& pose) const = 0;

    void Awake() override;
    void OnEnable() override;

protected:
    // The footprint with its centre and axes placed; the shape fills in its size.
    ColliderFootprint PlacedFootprint(const GroundPose& pose, ColliderFootprint::Shape shape) const;

private:
    friend class PhysicsSystem;
    // The shape's own size fields, so the physics step can notice code changing them.
    virtual Vec3 ShapeSize() const = 0;
    uint64_t physicsId_ = 0;  // registration order, 0 until the physics system knows it
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    template <class F> static void Reflect(F& f) {
        Collider::Reflect(f);
        f("size", &BoxCollider::size);
    }
    ColliderFootprint Footprint(const GroundPose& pose) const override;

private:
    Vec3 ShapeSize() const override { return size; }
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    template <class F> static void Reflect(F& f) {
        Collider::Reflect(f);
        f("radius", &CircleCollider::radius);
    }
    ColliderFootprint Footprint(const GroundPose& pose) const override;

protected:
    // How the object's scale grows the radius.
    virtual float RadiusScale(const Vec3& s) const;

private:
    Vec3 ShapeSize() const override { return Vec3(radius, 0, 0); }
};

// A sphere seen from above; scales with the largest axis, as a sphere does.
class SphereCollider : public CircleCollider {
protected:
    float RadiusScale(const Vec3& s) const override;
};

// An upright capsule seen from above is its circle; height only matters off the ground plane.
class CapsuleCollider : public CircleCollider {
public:
    float height = 2;
    template <class F> static void Reflect(F& f) {
        CircleCollider::Reflect(f);
        f("height", &CapsuleCollider::height);
    }
};

}  // namespace eng
