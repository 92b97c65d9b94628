#include "island/level/CameraFollow.h"

#include <cmath>

#include "engine/Reflect.h"
#include "engine/Time.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<CameraFollow>("CameraFollow"), true);
}

void CameraFollow::SnapToTarget() {
    if (target) transform()->SetPosition(target->position() + offset);
}

void CameraFollow::LateUpdate() {
    if (!following || !target) return;
    const eng::Vec3 goal = target->position() + offset;
    // Frame-rate independent easing: the same share of the gap closes per second at any frame rate.
    const float k = smoothing > 0 ? 1 - std::exp(-smoothing * eng::Time::deltaTime()) : 1.0f;
    transform()->SetPosition(eng::Lerp(transform()->position(), goal, k));
}
