#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Input.h"

namespace eng {

namespace {
// Enabled cameras in the order they came up. Handles, so cameras of a world torn down without
// callbacks drop out on their own.
std::vector<Ref<Camera>>& Enabled() {
    static std::vector<Ref<Camera>> list;
    std::erase_if(list, [](const Ref<Camera>& r) { return !r; });
    return list;
}
}  // namespace

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (auto& r : Enabled())
        if (r->isActiveAndEnabled()) out.push_back(r.Get());
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::ChooseMain() {
    Camera* pick = nullptr;
    for (auto& r : Enabled()) {
        Camera* c = r.Get();
        if (c->isOverlay || !c->isActiveAndEnabled()) continue;
        if (c->gameObject()->tag == "MainCamera") {
            pick = c;
            break;
        }
        if (!pick) pick = c;
    }
    main = pick;
}

void Camera::OnEnable() {
    auto& list = Enabled();
    if (std::none_of(list.begin(), list.end(), [this](const Ref<Camera>& r) { return r.Get() == this; }))
        list.emplace_back(this);
    ChooseMain();
}

void Camera::OnDisable() {
    std::erase_if(Enabled(), [this](const Ref<Camera>& r) { return r.Get() == this; });
    if (main.Get() == this) main = nullptr;
    ChooseMain();
}

void Camera::OnDestroy() { OnDisable(); }

Mat4 Camera::worldToCameraMatrix() const {
    // The camera's own frame, without scale: its axes are camera space.
    const Mat4 cameraToWorld = glm::translate(Mat4(1), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(cameraToWorld);
}

float Camera::verticalFieldOfView(float aspect) const {
    if (widthAspect <= 0 || aspect >= widthAspect) return fieldOfView;
    const float a = std::max(aspect, std::min(narrowestAspect, widthAspect));
    if (a <= 0) return fieldOfView;
    // Same horizontal half-angle: tan(h) = tan(v) * aspect, with v the scene's field at widthAspect.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f) * widthAspect / a;
    return glm::degrees(2 * std::atan(tanHalf));
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Camera space looks along +z, so the left-handed forms map it straight to GL clip space.
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(verticalFieldOfView(aspect)), aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return WorldToScreenPoint(world, Input::screenSize()); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screen) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix(Aspect(screen)) * view;
    // A point in the camera's plane has no projection; keep it finite at the centre.
    const float w = orthographic ? 1.0f : (std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f);
    const Vec2 ndc(clip.x / w, clip.y / w);
    return Vec3((ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, view.z);
}

Ray Camera::ScreenToWorldRay(Vec2 p) const { return ScreenToWorldRay(p, Input::screenSize()); }

Ray Camera::ScreenToWorldRay(Vec2 p, Vec2 screen) const {
    const Vec2 ndc(screen.x > 0 ? p.x / screen.x * 2 - 1 : 0, screen.y > 0 ? p.y / screen.y * 2 - 1 : 0);
    const Mat4 inv = glm::inverse(viewProjection(screen));
    Vec4 nearP = inv * Vec4(ndc, -1, 1);
    Vec4 farP = inv * Vec4(ndc, 1, 1);
    nearP /= nearP.w;
    farP /= farP.w;
    Ray r;
    r.origin = Vec3(nearP);
    const Vec3 d = Vec3(farP) - Vec3(nearP);
    r.direction = glm::length(d) > 0 ? glm::normalize(d) : transform()->forward();
    if (!orthographic) r.origin = transform()->position();
    return r;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Ray r = ScreenToWorldRay(Vec2(screen));
    // Depth is measured along the view axis, as WorldToScreenPoint reports it.
    const float along = glm::dot(r.direction, transform()->forward());
    if (orthographic) {
        const Vec3 planeOrigin = r.origin - transform()->forward() * nearClipPlane;
        return planeOrigin + r.direction * screen.z;
    }
    return r.GetPoint(along > 1e-6f ? screen.z / along : screen.z);
}

}  // namespace eng
