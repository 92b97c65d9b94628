// Copies of short effects (footstep dust, camera flashes) that always remove themselves, however
// their template is set up, so a long session's object count stays bounded.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace customers {

// Seconds a copy without any particle burst lives.
inline constexpr float kEffectFallbackLifetime = 1.0f;

// A shown copy of `effect` at a world pose, not attached to anything; null for a missing template.
eng::GameObject* SpawnSelfRemovingEffect(eng::GameObject* effect, const eng::Vec3& position, const eng::Quat& rotation);

}  // namespace customers
