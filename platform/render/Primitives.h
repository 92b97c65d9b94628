// Triangle meshes of the scene primitives, built on the CPU once. Sizes follow engine/Render.h:
// every solid fits the unit cube centred on the origin (a capsule is half as wide as it is tall),
// a plane is 10 x 10 on the x-z plane facing +y, a quad 1 x 1 on the x-y plane facing -z.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace plat {

enum class Primitive : uint8_t { Box, Sphere, Cylinder, Cone, Capsule, Plane, Quad, Count };

struct MeshVertex {
    eng::Vec3 position;
    eng::Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // counter-clockwise triangles seen from outside
    float bottom = 0;               // lowest y: a melting block sinks towards it
};

// Round shapes come in two resolutions: full, and one for copies a few pixels across.
enum class Detail : uint8_t { Full, Small };
bool IsRound(Primitive p);  // has a small version; boxes, planes and quads are the same in both

MeshData BuildPrimitive(Primitive p, Detail detail = Detail::Full);

}  // namespace plat
