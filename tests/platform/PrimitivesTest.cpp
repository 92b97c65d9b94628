// Primitive meshes: closed solids with outward normals, in the sizes scene files rely on.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Primitives.h"

using namespace plat;
using eng::Vec3;

namespace {

// Starts inside out, so the first vertex sets both corners. A mesh with no vertices leaves lo at
// 1e9 and hi at -1e9, which fails the size check instead of passing as a point.
struct Bounds {
    Vec3 lo{1e9f}, hi{-1e9f};
};
Bounds BoundsOf(const MeshData& m) {
    Bounds b;
    for (auto& v : m.vertices) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}

struct Case {
    Primitive kind;
    const char* name;
    Vec3 lo, hi;
    bool solid;  // closed: outward normals can be checked against the centre
};

// Each shape is centred on the origin, and the outward check below relies on that: the direction
// from the origin to a triangle is then the outward one. The capsule is half as wide as it is
// tall, 0.5 against 1.
const Case kCases[] = {
    {Primitive::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Cylinder, "cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Cone, "cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Capsule, "capsule", {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}, true},
    {Primitive::Plane, "plane", {-5, 0, -5}, {5, 0, 5}, false},
    {Primitive::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
};

// Both levels of detail are held to the same bounds, so swapping one mesh for the other cannot
// change an object's size.
const Detail kDetails[] = {Detail::Full, Detail::Small};

}  // namespace

TEST(Primitives, SizesMatchTheSceneConventions) {
    for (const Case& c : kCases)
        for (Detail d : kDetails) {
            SCOPED_TRACE(std::string(c.name) + (d == Detail::Small ? " (small)" : ""));
            MeshData m = BuildPrimitive(c.kind, d);
            Bounds b = BoundsOf(m);
            for (int i = 0; i < 3; i++) {
                // Circles of 4n sides reach their full radius on the axes, so the bounds are exact.
                EXPECT_NEAR(b.lo[i], c.lo[i], 1e-3f);
                EXPECT_NEAR(b.hi[i], c.hi[i], 1e-3f);
            }
            EXPECT_FLOAT_EQ(m.bottom, c.lo.y) << "a melting block sinks towards its lowest point";
        }
}

TEST(Primitives, TrianglesWindTheWayTheirNormalsPoint) {
    for (const Case& c : kCases)
        for (Detail d : kDetails) {
            SCOPED_TRACE(std::string(c.name) + (d == Detail::Small ? " (small)" : ""));
            MeshData m = BuildPrimitive(c.kind, d);
            ASSERT_EQ(m.indices.size() % 3, 0u);
            ASSERT_FALSE(m.indices.empty());
            int degenerate = 0;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                ASSERT_LT(m.indices[i + 2], m.vertices.size());
                const auto& a = m.vertices[m.indices[i]];
                const auto& b = m.vertices[m.indices[i + 1]];
                // Inside this loop d is the third corner and hides the outer Detail of the same
                // name.
                const auto& d = m.vertices[m.indices[i + 2]];
                // The cross product points to the side from which the corners run
                // counter-clockwise, and its length is twice the triangle's area.
                Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
                if (glm::length(face) < 1e-7f) {
                    // A triangle without area has no direction to compare, so it is counted here
                    // and fails once, after the loop.
                    degenerate++;
                    continue;
                }
                // Left unnormalised, since just the sign of the dot products matters.
                Vec3 n = a.normal + b.normal + d.normal;
                // The renderer culls by winding, so winding and shading normal must agree.
                EXPECT_GT(glm::dot(face, n), 0) << "triangle " << i / 3;
                if (c.solid) {
                    Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
                    EXPECT_GT(glm::dot(n, centroid), -1e-4f) << "normal points inwards, triangle " << i / 3;
                }
            }
            EXPECT_EQ(degenerate, 0);
            for (auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
}
