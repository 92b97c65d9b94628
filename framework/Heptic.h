// The game's one entry point for haptic feedback: single presets and a continuous haptic, passed to
// the engine's haptics front with fixed options. Besides its own scene object (the host of the
// continuous haptic's timed end) the facade keeps only whether a continuous haptic is running.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Haptics.h"
#include "engine/Task.h"

namespace Quarn::Genericsystems {

using HapticPreset = eng::HapticPreset;

class Heptic : public eng::Component {
public:
    // Kept with the facade for a remote haptics link; no operation uses it.
    enum class MessageType : int32_t { Single = 0, StartContunios = 1, ContuniosUpdate = 2, StopContunios = 3 };

    static inline eng::Ref<Heptic> _instance;
    // Follows the facade's own calls only: a haptic the library ends by itself leaves it true.
    static inline bool _contuniousIsActive = false;

    // Creates the facade's object, "Heptic", surviving scene changes, on first read.
    static Heptic* Instance();
    static void Instance(Heptic* value) { _instance = value; }

    // Does not create the facade's object.
    static void PlayHeptic(HapticPreset type);
    static void PlayContunious(float intensity, float sharpness);
    void PlayContuniousHeptics(float intensity, float sharpness);
    // Does not look at _contuniousIsActive.
    static void ContuniousUpdate(float intensity, float sharpness);
    static void StopContunious();

    static constexpr float kContinuousDuration = 5000;
};

// Drives the haptics sample scene: keys "1"-"4" play soft, medium and rigid impact and failure;
// holding "C" runs the continuous haptic, its intensity rising while held. With `demoInterval` > 0
// the presets also play in turn on their own, so a headless run exercises the facade. Each preset
// gives `pulse` a short squash so the window shows it.
class HepticSampleKeys : public eng::Component {
public:
    eng::Ref<eng::Transform> pulse;
    float demoInterval = 0;

    void Start() override;
    void Update() override;
    void PlayPreset(int index);

    template <class F> static void Reflect(F& f) {
        f.Required("pulse", &HepticSampleKeys::pulse);
        f("demoInterval", &HepticSampleKeys::demoInterval);
    }

private:
    eng::Task Demo();
    float held_ = 0;
    int next_ = 0;
};

// Declared for the remote haptics link, which does not exist yet.
class HepticUDPSend {};

namespace UDP {
struct UDPData {
    std::vector<uint8_t> data;
    explicit UDPData(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
};
}  // namespace UDP

}  // namespace Quarn::Genericsystems

namespace Quarn {
// Placeholder for the player's settings (the haptics switch is eng::Haptics::SetEnabled).
class Settings {};
}  // namespace Quarn
