// Haptic feedback: single presets and one continuous haptic whose intensity and sharpness change
// while it runs. Game code calls the static front `Haptics`; the front passes each request to one
// backend. The default backend only records the requests (headless runs, tests); the desktop
// platform installs one that rumbles a game controller.
//
// Writing a backend: derive HapticsBackend and install it with Haptics::SetBackend at start-up.
// Every call comes on the main thread, inside a frame or before the first one, and must return at
// once. Intensity and sharpness are in [0, 1] (values outside are the caller's; clamp if the device
// cares). `rumble` asks for a game controller's rumble on top of the device's own haptics; a backend
// whose only actuator is a controller (the desktop) plays every request on it. `controllerId` -1
// means every connected controller. A backend that cannot do something simply does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Component;

enum class HapticPreset : uint8_t {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};
const char* HapticPresetName(HapticPreset p);

struct SingleHapticOptions {
    bool vibrateFallback = false;  // a plain vibration on devices without haptics
    bool rumble = false;
    int controllerId = -1;
};

struct ContinuousHapticOptions {
    HapticPreset fallback = HapticPreset::MediumImpact;  // on devices without continuous haptics
    // Component whose object carries the haptic's timed end (see Haptics::StartContinuous).
    Component* host = nullptr;
    bool rumble = false;
    int controllerId = -1;
    bool threaded = false;
    bool fullIntensity = true;
};

struct ContinuousUpdateOptions {
    bool rumble = false;
    int controllerId = -1;
    bool threaded = false;
};

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void PlaySingle(HapticPreset preset, const SingleHapticOptions& o) = 0;
    // Replaces a continuous haptic that is still running. `duration` in seconds.
    virtual void StartContinuous(float intensity, float sharpness, float duration, const ContinuousHapticOptions& o) = 0;
    // Changes the running continuous haptic; without one it does nothing on a device.
    virtual void UpdateContinuous(float intensity, float sharpness, const ContinuousUpdateOptions& o) = 0;
    virtual void StopContinuous(bool alsoRumble) = 0;
};

// One request as the recording backend saw it.
struct HapticRequest {
    enum class Kind : uint8_t { Single, StartContinuous, UpdateContinuous, StopContinuous };
    Kind kind = Kind::Single;
    HapticPreset preset = HapticPreset::Selection;  // Single: the preset; StartContinuous: the fallback
    float intensity = 0;
    float sharpness = 0;
    float duration = 0;
    bool vibrateFallback = false;
    bool rumble = false;
    bool threaded = false;
    bool fullIntensity = false;
    int controllerId = 0;
    std::string host;  // path of the host object, empty for none
    int64_t frame = 0;
};

class RecordingHapticsBackend : public HapticsBackend {
public:
    std::vector<HapticRequest> requests;

    void PlaySingle(HapticPreset preset, const SingleHapticOptions& o) override;
    void StartContinuous(float intensity, float sharpness, float duration, const ContinuousHapticOptions& o) override;
    void UpdateContinuous(float intensity, float sharpness, const ContinuousUpdateOptions& o) override;
    void StopContinuous(bool alsoRumble) override;

    size_t Count(HapticRequest::Kind k) const;
    void Clear() { requests.clear(); }
};

class Haptics {
public:
    // Null puts a fresh recording backend back.
    static void SetBackend(std::unique_ptr<HapticsBackend> backend);
    static HapticsBackend& Backend();
    // Installs a fresh recording backend and returns it (tests read its requests).
    static RecordingHapticsBackend& UseRecorder();

    // The player's on/off switch. While off, nothing but stops reaches the backend;
    // switching off stops a continuous haptic that is running.
    static void SetEnabled(bool on);
    static bool IsEnabled() { return enabled_; }

    static void PlaySingle(HapticPreset preset, const SingleHapticOptions& o = {});
    // With a host, the haptic ends by itself after `duration` seconds of game time through a frame
    // task on the host's object (the backend gets a stop, with the start's rumble choice); hiding or
    // destroying the host cancels that end. Without a host the backend times the haptic.
    static void StartContinuous(float intensity, float sharpness, float duration, const ContinuousHapticOptions& o = {});
    static void UpdateContinuous(float intensity, float sharpness, const ContinuousUpdateOptions& o = {});
    static void StopContinuous(bool alsoRumble);
    // True from a start until its stop or timed end (as far as the front knows).
    static bool ContinuousRunning() { return running_; }

private:
    static void EndTimer();
    static inline bool enabled_ = true;
    static inline bool running_ = false;
    static inline uint64_t generation_ = 0;  // which start the pending timed end belongs to
};

}  // namespace eng
