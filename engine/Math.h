// Vector, quaternion and colour types shared by the engine and the game.
#pragma once
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <algorithm>
#include <cmath>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Euler angles in degrees, applied Z, then X, then Y (the usual game-engine order).
inline Quat Euler(const Vec3& deg) {
    Vec3 r = glm::radians(deg);
    // A turn about one axis (most poses) needs one sine and cosine, not three of each.
    if (deg.y == 0 && deg.z == 0) return glm::angleAxis(r.x, Vec3(1, 0, 0));
    if (deg.x == 0 && deg.z == 0) return glm::angleAxis(r.y, Vec3(0, 1, 0));
    if (deg.x == 0 && deg.y == 0) return glm::angleAxis(r.z, Vec3(0, 0, 1));
    // About two axes (a swinging arm held out to the side): the third turn is the identity, whose
    // product only adds signed zeros to each part, so leaving it out changes no bit unless a part
    // of the result is itself zero.
    Quat two;
    if (deg.y == 0) two = glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
    else if (deg.z == 0) two = glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0));
    else if (deg.x == 0) two = glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
    if ((deg.x == 0 || deg.y == 0 || deg.z == 0) && two.w != 0 && two.x != 0 && two.y != 0 && two.z != 0) return two;
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
}
inline Vec3 ToEuler(const Quat& q) {
    // Inverse of Euler() for the Y-X-Z composition.
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::degrees(Vec3(x, y, z));
}

// Normalised blend that always takes the shortest way round and never normalises zero.
inline Quat Nlerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0) b = -b;
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    float len = glm::length(q);
    return len > 1e-8f ? q / len : a;
}
inline Quat Slerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0) b = -b;
    return glm::slerp(a, b, t);
}
// Rotation that looks along `forward` (+Z forward, +Y up); identity for a zero vector.
inline Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0)) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

}  // namespace eng
