/*
 * Passes presets and one continuous haptic on to eng::Haptics. PlayContunious can be called every
 * frame: a shared static flag makes the first call start the haptic and later calls update it,
 * until StopContunious clears the flag. The sample component shows this use with a held key, and
 * plays presets from keys or a timed task.
 */
#include "framework/Heptic.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace Quarn::Genericsystems {

Heptic* Heptic::Instance() {
    // An empty Ref, on first use or after a null was set, leads to a new object.
    if (!_instance) {
        eng::World& world = eng::World::Current();
        eng::GameObject* go = world.CreateGameObject("Heptic");
        _instance = go->AddComponent<Heptic>();
        world.DontDestroyOnLoad(go);
    }
    return _instance.Get();
}

void Heptic::PlayHeptic(HapticPreset type) {
    eng::Haptics::PlaySingle(type, {.vibrateFallback = false, .rumble = false, .controllerId = -1});
}

void Heptic::PlayContunious(float intensity, float sharpness) {
    if (_contuniousIsActive)
        ContuniousUpdate(intensity, sharpness);
    else
        Instance()->PlayContuniousHeptics(intensity, sharpness);
}

// Not static, unlike update and stop, because the start options need a component as host.
void Heptic::PlayContuniousHeptics(float intensity, float sharpness) {
    _contuniousIsActive = true;
    eng::Haptics::StartContinuous(intensity, sharpness, kContinuousDuration,
                                  {.fallback = HapticPreset::MediumImpact,
                                   .host = this,
                                   .rumble = false,
                                   .controllerId = -1,
                                   .threaded = false,
                                   .fullIntensity = true});
}

void Heptic::ContuniousUpdate(float intensity, float sharpness) {
    eng::Haptics::UpdateContinuous(intensity, sharpness, {.rumble = true, .controllerId = -1, .threaded = false});
}

void Heptic::StopContunious() {
    _contuniousIsActive = false;
    eng::Haptics::StopContinuous(true);
}

namespace {
constexpr HapticPreset kSamplePresets[] = {HapticPreset::SoftImpact, HapticPreset::MediumImpact,
                                           HapticPreset::RigidImpact, HapticPreset::Failure};
}  // namespace

void HepticSampleKeys::Start() {
    if (demoInterval > 0) StartTask(Demo());
}

void HepticSampleKeys::Update() {
    static const char* const keys[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; i++)
        if (eng::Input::GetKeyDown(keys[i])) PlayPreset(i);
    if (eng::Input::GetKey("C")) {
        held_ += eng::Time::deltaTime();
        // Starts at 0.2, reaches 0.7 after one second and stays at 1 from 1.6 seconds on.
        float intensity = std::min(1.0f, 0.2f + held_ / 2);
        Heptic::PlayContunious(intensity, 0.5f);
    } else if (eng::Input::GetKeyUp("C")) {
        // Without this reset the next hold would begin at the strength where the last one ended.
        held_ = 0;
        Heptic::StopContunious();
    }
}

void HepticSampleKeys::PlayPreset(int index) {
    // The remainder lets Demo count on without end: index 5 plays entry 1, the medium impact.
    Heptic::PlayHeptic(kSamplePresets[index % 4]);
    // A squash still running would go on writing the scale against the new one.
    eng::Tweens::Kill(pulse.Get());
    pulse->localScale = eng::Vec3(1.3f, 0.7f, 1.3f);
    eng::Tweens::Scale(pulse.Get(), 1.0f, 0.25f);
}

eng::Task HepticSampleKeys::Demo() {
    while (true) {
        co_await eng::Seconds(demoInterval);
        PlayPreset(next_++);
    }
}

}  // namespace Quarn::Genericsystems
