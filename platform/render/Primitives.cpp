#include "platform/render/Primitives.h"

#include <cmath>
#include <numbers>

namespace plat {

using eng::Vec3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sides around the y axis, and rings from pole to pole: round enough at phone size in full. The small
// shapes stand in for copies a few pixels across (the renderer picks them by size on screen): there
// they show no edge a pixel wide, and cost a software rasteriser or a phone's GPU a third of the
// vertices. Both counts are multiples of 4, so every shape reaches its full radius on the axes.
struct Resolution {
    int segments, sphereStacks, capsuleArc;
};
constexpr Resolution kFull{20, 12, 6}, kSmall{12, 8, 3};

uint16_t Add(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back({p, glm::normalize(n)});
    return static_cast<uint16_t>(m.vertices.size() - 1);
}

void Tri(MeshData& m, uint16_t a, uint16_t b, uint16_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat quad from four corners given counter-clockwise as seen from outside.
void Face(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Vec3 n = glm::cross(b - a, c - a);
    uint16_t i0 = Add(m, a, n), i1 = Add(m, b, n), i2 = Add(m, c, n), i3 = Add(m, d, n);
    Tri(m, i0, i1, i2);
    Tri(m, i0, i2, i3);
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    Face(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +z
    Face(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -z
    Face(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +x
    Face(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -x
    Face(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +y
    Face(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -y
    m.bottom = -h;
    return m;
}

// Rings of a surface of revolution: profile points (radius, y) with their 2D normals.
struct ProfilePoint {
    float r, y, nr, ny;
};

void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<uint16_t>(m.vertices.size());
    for (const auto& p : profile)
        for (int s = 0; s <= segments; s++) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            Add(m, {p.r * sn, p.y, p.r * c}, {p.nr * sn, p.ny, p.nr * c});
        }
    const int row = segments + 1;
    for (size_t i = 0; i + 1 < profile.size(); i++)
        for (int s = 0; s < segments; s++) {
            auto a = static_cast<uint16_t>(base + i * row + s), b = static_cast<uint16_t>(a + 1);
            auto c = static_cast<uint16_t>(a + row), d = static_cast<uint16_t>(c + 1);
            // Profile runs bottom to top; skip the degenerate triangle at a pole.
            if (profile[i].r > 0) Tri(m, a, b, d);
            if (profile[i + 1].r > 0) Tri(m, a, d, c);
        }
}

void Cap(MeshData& m, float y, float r, bool up, int segments) {
    Vec3 n(0, up ? 1.0f : -1.0f, 0);
    uint16_t centre = Add(m, {0, y, 0}, n);
    const auto first = static_cast<uint16_t>(m.vertices.size());
    for (int s = 0; s <= segments; s++) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Add(m, {r * std::sin(a), y, r * std::cos(a)}, n);
    }
    for (int s = 0; s < segments; s++) {
        auto a = static_cast<uint16_t>(first + s), b = static_cast<uint16_t>(first + s + 1);
        if (up) Tri(m, centre, a, b);
        else Tri(m, centre, b, a);
    }
}

MeshData Sphere(const Resolution& res) {
    MeshData m;
    std::vector<ProfilePoint> prof;
    const int stacks = res.sphereStacks;
    for (int i = 0; i <= stacks; i++) {
        float t = -kPi / 2 + kPi * static_cast<float>(i) / stacks;
        float c = std::cos(t), s = std::sin(t);
        prof.push_back({0.5f * c, 0.5f * s, c, s});
    }
    prof.front().r = prof.back().r = 0;
    Revolve(m, prof, res.segments);
    m.bottom = -0.5f;
    return m;
}

MeshData Cylinder(const Resolution& res) {
    MeshData m;
    Revolve(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, res.segments);
    Cap(m, 0.5f, 0.5f, true, res.segments);
    Cap(m, -0.5f, 0.5f, false, res.segments);
    m.bottom = -0.5f;
    return m;
}

MeshData Cone(const Resolution& res) {
    MeshData m;
    // Slant normal of a cone of radius 0.5 and height 1.
    float nr = 1, ny = 0.5f, len = std::sqrt(nr * nr + ny * ny);
    nr /= len;
    ny /= len;
    // The tip is a ring of zero radius so every segment gets its own normal there.
    std::vector<ProfilePoint> prof = {{0.5f, -0.5f, nr, ny}, {1e-4f, 0.5f, nr, ny}};
    Revolve(m, prof, res.segments);
    Cap(m, -0.5f, 0.5f, false, res.segments);
    m.bottom = -0.5f;
    return m;
}

MeshData Capsule(const Resolution& res) {
    MeshData m;
    const float r = 0.25f, half = 0.5f - r;
    std::vector<ProfilePoint> prof;
    const int arc = res.capsuleArc;
    for (int i = 0; i <= arc; i++) {  // lower half sphere
        float t = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / arc;
        prof.push_back({r * std::cos(t), -half + r * std::sin(t), std::cos(t), std::sin(t)});
    }
    for (int i = 0; i <= arc; i++) {  // upper half sphere
        float t = (kPi / 2) * static_cast<float>(i) / arc;
        prof.push_back({r * std::cos(t), half + r * std::sin(t), std::cos(t), std::sin(t)});
    }
    prof.front().r = prof.back().r = 0;
    Revolve(m, prof, res.segments);
    m.bottom = -0.5f;
    return m;
}

MeshData Plane() {
    MeshData m;
    const float h = 5;
    Face(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h});
    m.bottom = 0;
    return m;
}

MeshData Quad() {
    MeshData m;
    const float h = 0.5f;
    // Faces -z, so a camera looking along +z sees its front.
    Face(m, {h, -h, 0}, {-h, -h, 0}, {-h, h, 0}, {h, h, 0});
    m.bottom = -h;
    return m;
}

}  // namespace

bool IsRound(Primitive p) {
    return p == Primitive::Sphere || p == Primitive::Cylinder || p == Primitive::Cone || p == Primitive::Capsule;
}

MeshData BuildPrimitive(Primitive p, Detail detail) {
    const Resolution& res = detail == Detail::Small ? kSmall : kFull;
    switch (p) {
        case Primitive::Box: return Box();
        case Primitive::Sphere: return Sphere(res);
        case Primitive::Cylinder: return Cylinder(res);
        case Primitive::Cone: return Cone(res);
        case Primitive::Capsule: return Capsule(res);
        case Primitive::Plane: return Plane();
        case Primitive::Quad: return Quad();
        case Primitive::Count: break;
    }
    return Box();
}

}  // namespace plat
