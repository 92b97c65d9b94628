/*
 * Passes haptic requests from a static front to one replaceable backend, which by default just
 * records them. The front holds the on/off switch and tracks whether a continuous haptic is
 * running. A start with a host also launches a coroutine that sends the stop when the time is up.
 * Each start, stop or recorder installation bumps a generation number, so an older coroutine that
 * still wakes up finds a mismatch and does nothing.
 */
#include "engine/Haptics.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace eng {

namespace {

std::unique_ptr<HapticsBackend>& BackendSlot() {
    // Built on first use, so a request made before any SetBackend call already has a recorder to
    // go to.
    static std::unique_ptr<HapticsBackend> b = std::make_unique<RecordingHapticsBackend>();
    return b;
}

// The pending timed end and its host; a handle alone could name a task of a later world.
TaskHandle g_timer;
Ref<Component> g_timerHost;

Task EndAfter(double seconds, uint64_t generation, bool alsoRumble, uint64_t* current, bool* running) {
    co_await Seconds(seconds);
    // The generation was copied at the start, while the pointer shows the present one. A haptic
    // started at 5 and replaced at 6 wakes here, sees 6 against 5, and leaves the newer one
    // running.
    if (*current != generation || !*running) co_return;
    *running = false;
    BackendSlot()->StopContinuous(alsoRumble);
}

HapticRequest Stamp(HapticRequest r) {
    r.frame = Time::frameCount();
    return r;
}

}  // namespace

const char* HapticPresetName(HapticPreset p) {
    switch (p) {
        case HapticPreset::Selection: return "Selection";
        case HapticPreset::Success: return "Success";
        case HapticPreset::Warning: return "Warning";
        case HapticPreset::Failure: return "Failure";
        case HapticPreset::LightImpact: return "LightImpact";
        case HapticPreset::MediumImpact: return "MediumImpact";
        case HapticPreset::HeavyImpact: return "HeavyImpact";
        case HapticPreset::RigidImpact: return "RigidImpact";
        case HapticPreset::SoftImpact: return "SoftImpact";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

// ---------------- recording backend ----------------

void RecordingHapticsBackend::PlaySingle(HapticPreset preset, const SingleHapticOptions& o) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::Single;
    r.preset = preset;
    r.vibrateFallback = o.vibrateFallback;
    r.rumble = o.rumble;
    r.controllerId = o.controllerId;
    requests.push_back(Stamp(r));
}

void RecordingHapticsBackend::StartContinuous(float intensity, float sharpness, float duration,
                                              const ContinuousHapticOptions& o) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::StartContinuous;
    r.preset = o.fallback;
    r.intensity = intensity;
    r.sharpness = sharpness;
    r.duration = duration;
    r.rumble = o.rumble;
    r.controllerId = o.controllerId;
    r.threaded = o.threaded;
    r.fullIntensity = o.fullIntensity;
    // Stores the path as text, so the record stays readable after the host is destroyed.
    if (o.host && o.host->gameObject()) r.host = o.host->gameObject()->Path();
    requests.push_back(Stamp(r));
}

void RecordingHapticsBackend::UpdateContinuous(float intensity, float sharpness, const ContinuousUpdateOptions& o) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::UpdateContinuous;
    r.intensity = intensity;
    r.sharpness = sharpness;
    r.rumble = o.rumble;
    r.controllerId = o.controllerId;
    r.threaded = o.threaded;
    requests.push_back(Stamp(r));
}

void RecordingHapticsBackend::StopContinuous(bool alsoRumble) {
    // A stop carries just the rumble choice; the other fields keep their defaults, so controllerId
    // 0 here names no controller.
    HapticRequest r;
    r.kind = HapticRequest::Kind::StopContinuous;
    r.rumble = alsoRumble;
    requests.push_back(Stamp(r));
}

size_t RecordingHapticsBackend::Count(HapticRequest::Kind k) const {
    size_t n = 0;
    for (auto& r : requests) n += r.kind == k ? 1 : 0;
    return n;
}

// ---------------- front ----------------

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    // The assignment destroys the previous backend, so a reference taken from Backend() must not
    // be kept across a swap.
    BackendSlot() = backend ? std::move(backend) : std::make_unique<RecordingHapticsBackend>();
}

HapticsBackend& Haptics::Backend() { return *BackendSlot(); }

RecordingHapticsBackend& Haptics::UseRecorder() {
    auto rec = std::make_unique<RecordingHapticsBackend>();
    // Moving the unique_ptr leaves the recorder itself in place, so this reference holds until the
    // next swap.
    RecordingHapticsBackend& ref = *rec;
    BackendSlot() = std::move(rec);
    // Without this, a timed end from an earlier start could add a stop to the fresh recorder's
    // list.
    EndTimer();
    running_ = false;
    return ref;
}

void Haptics::SetEnabled(bool on) {
    if (enabled_ && !on && running_) StopContinuous(true);
    enabled_ = on;
}

void Haptics::PlaySingle(HapticPreset preset, const SingleHapticOptions& o) {
    if (enabled_) Backend().PlaySingle(preset, o);
}

void Haptics::StartContinuous(float intensity, float sharpness, float duration, const ContinuousHapticOptions& o) {
    if (!enabled_) return;
    // Must come before the new task is made: it cancels the previous timed end and bumps the
    // generation that the new one captures.
    EndTimer();
    running_ = true;
    Backend().StartContinuous(intensity, sharpness, duration, o);
    if (o.host && World::HasCurrent()) {
        g_timerHost = o.host;
        // Passing pointers to the front's statics is sound because they outlive any task.
        g_timer = o.host->StartTask(EndAfter(duration, generation_, o.rumble, &generation_, &running_));
    }
}

void Haptics::UpdateContinuous(float intensity, float sharpness, const ContinuousUpdateOptions& o) {
    if (enabled_) Backend().UpdateContinuous(intensity, sharpness, o);
}

void Haptics::StopContinuous(bool alsoRumble) {
    EndTimer();
    running_ = false;
    // Sent whether or not a haptic is running and whatever the switch says, so a stop always gets
    // through.
    Backend().StopContinuous(alsoRumble);
}

void Haptics::EndTimer() {
    // The generation makes a timed end that could not be stopped (its world is gone) harmless.
    generation_++;
    if (Component* host = g_timerHost.Get()) {
        World* w = host->gameObject()->world();
        // The host may have left its world or the task may have finished, so both are checked
        // before stopping it.
        if (w && w->IsRunning(g_timer)) w->StopTask(g_timer);
    }
    g_timer = {};
    g_timerHost = nullptr;
}

}  // namespace eng
