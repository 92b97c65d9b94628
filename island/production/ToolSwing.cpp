/*
 * Turns the tool about an axis by the phase of one named animator state; in another state it
 * returns to its rest rotation.
 */
#include "island/production/ToolSwing.h"

#include <algorithm>

#include "engine/Reflect.h"

void ToolSwing::Awake() {
    rest_ = tool->localRotation;
}

// With strikeAt 0.6 and strikeTime 0.2, phase 0.3 eases up to 0.5, 0.6 gives 1, and 0.7 has
// dropped to 0.5.
float ToolSwing::Lift(float phase) const {
    if (strikeAt <= 0) return 0;
    if (phase < strikeAt) {
        const float t = phase / strikeAt;
        return t * t * (3 - 2 * t);
    }
    return strikeTime > 0 ? std::max(0.0f, 1 - (phase - strikeAt) / strikeTime) : 0.0f;
}

void ToolSwing::LateUpdate() {
    const eng::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    const float lift = info.IsName(state) ? Lift(info.Phase()) : 0.0f;
    const float len = glm::length(axis);
    const eng::Vec3 a = len > 1e-6f ? axis / len : eng::Vec3(1, 0, 0);
    tool->localRotation = rest_ * glm::angleAxis(glm::radians(angle * lift), a);
}
