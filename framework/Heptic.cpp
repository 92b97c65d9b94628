#include "framework/Heptic.h"

#include "engine/Reflect.h"
#include "engine/World.h"

namespace Quarn::Genericsystems {

Heptic* Heptic::Instance() {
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
const bool kRegistered = (eng::TypeRegistry::Get().Register<Heptic>("Heptic"), true);
}  // namespace

}  // namespace Quarn::Genericsystems
