// The sound backend on SDL audio: the mixer runs in SDL's audio callback. No device (a server
// without sound, a test under Xvfb) is not an error: Open says why and the game keeps the recorder.
#pragma once
#include <memory>
#include <string>

#include "engine/Sound.h"
#include "platform/audio/Mixer.h"

namespace plat {

class SdlSoundBackend : public eng::SoundBackend {
public:
    // Null with `why` filled when there is no usable device.
    static std::unique_ptr<SdlSoundBackend> Open(std::string& why);
    ~SdlSoundBackend() override;

    void Play(std::string_view name, float volume) override;
    void SetMuted(bool muted) override;
    void SetAmbient(std::string_view name, float volume) override;
    int sampleRate() const { return mixer_.sampleRate(); }

private:
    SdlSoundBackend(uint32_t device, int rate, int channels);
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_;
    int channels_;
    Mixer mixer_;
};

}  // namespace plat
