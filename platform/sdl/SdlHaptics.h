// Haptics on the desktop: every request rumbles the game controllers (the desktop has no other
// actuator). Without a controller nothing happens, which is not an error.
#pragma once
#include <cstdint>

#include "engine/Haptics.h"

namespace plat {

class Controllers;

// How strong and how long one preset rumbles: the two motors in [0, 1] and milliseconds.
struct Rumble {
    float low = 0, high = 0;
    uint32_t ms = 0;
};
Rumble RumbleFor(eng::HapticPreset p);
// A continuous haptic: intensity drives both motors, sharpness moves it to the fast motor.
Rumble RumbleFor(float intensity, float sharpness, uint32_t ms);

class SdlHapticsBackend : public eng::HapticsBackend {
public:
    explicit SdlHapticsBackend(Controllers& controllers) : controllers_(controllers) {}
    void PlaySingle(eng::HapticPreset preset, const eng::SingleHapticOptions& o) override;
    void StartContinuous(float intensity, float sharpness, float duration, const eng::ContinuousHapticOptions& o) override;
    void UpdateContinuous(float intensity, float sharpness, const eng::ContinuousUpdateOptions& o) override;
    void StopContinuous(bool alsoRumble) override;

private:
    void Send(const Rumble& r, int controllerId);
    Controllers& controllers_;
    uint64_t continuousEnd_ = 0;  // SDL ticks when the running continuous haptic ends; 0 for none
    int continuousController_ = -1;
};

}  // namespace plat
