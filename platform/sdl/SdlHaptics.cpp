/*
 * Turns haptic requests into motor strengths and sends them to the controllers. The continuous
 * calls share an end time and a target controller, so updates and stops go to the target the last
 * start addressed.
 */
#include "platform/sdl/SdlHaptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/Controllers.h"

namespace plat {

Rumble RumbleFor(eng::HapticPreset p) {
    using P = eng::HapticPreset;
    switch (p) {
        case P::Selection: return {0.0f, 0.3f, 25};
        case P::LightImpact: return {0.15f, 0.35f, 30};
        case P::MediumImpact: return {0.35f, 0.5f, 45};
        case P::HeavyImpact: return {0.75f, 0.7f, 70};
        case P::RigidImpact: return {0.2f, 0.9f, 35};
        case P::SoftImpact: return {0.5f, 0.1f, 70};
        case P::Success: return {0.3f, 0.6f, 140};
        case P::Warning: return {0.55f, 0.45f, 180};
        case P::Failure: return {0.8f, 0.4f, 260};
    }
    return {};
}

// Full intensity gives low 1, high 0.4 at sharpness 0, and low 0.4, high 1 at sharpness 1.
Rumble RumbleFor(float intensity, float sharpness, uint32_t ms) {
    const float i = std::clamp(intensity, 0.0f, 1.0f), s = std::clamp(sharpness, 0.0f, 1.0f);
    return {i * (1 - 0.6f * s), i * (0.4f + 0.6f * s), ms};
}

// A negative id reaches every listed controller; otherwise it is a position in the list, and one
// past the end rumbles nothing.
void SdlHapticsBackend::Send(const Rumble& r, int controllerId) {
    const auto& list = controllers_.list();
    auto motor = [](float v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
    for (size_t i = 0; i < list.size(); i++)
        if (controllerId < 0 || static_cast<size_t>(controllerId) == i)
            SDL_GameControllerRumble(list[i], motor(r.low), motor(r.high), r.ms);
}

void SdlHapticsBackend::PlaySingle(eng::HapticPreset preset, const eng::SingleHapticOptions& o) {
    Send(RumbleFor(preset), o.controllerId);
}

void SdlHapticsBackend::StartContinuous(float intensity, float sharpness, float duration,
                                        const eng::ContinuousHapticOptions& o) {
    const auto ms = static_cast<uint32_t>(std::max(0.0f, duration) * 1000.0f);
    continuousEnd_ = SDL_GetTicks64() + ms;
    continuousController_ = o.controllerId;
    Send(RumbleFor(intensity, sharpness, ms), o.controllerId);
}

void SdlHapticsBackend::UpdateContinuous(float intensity, float sharpness, const eng::ContinuousUpdateOptions&) {
    const uint64_t now = SDL_GetTicks64();
    if (continuousEnd_ <= now) return;  // none running: an update alone does nothing
    // The new strength lasts for the time left: 400 ms into a 1000 ms haptic it is sent for 600
    // ms. The check above also keeps this unsigned subtraction from wrapping.
    Send(RumbleFor(intensity, sharpness, static_cast<uint32_t>(continuousEnd_ - now)), continuousController_);
}

void SdlHapticsBackend::StopContinuous(bool) {
    // A second stop in a row sends nothing, so it leaves a preset started in between running.
    if (continuousEnd_ == 0) return;
    continuousEnd_ = 0;
    Send({0, 0, 0}, continuousController_);
}

}  // namespace plat
