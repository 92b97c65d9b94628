#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace plat {

namespace {
SdlSoundBackend* g_live = nullptr;  // the open device's backend, read by the callback under the device lock
}

std::unique_ptr<SdlSoundBackend> SdlSoundBackend::Open(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
    // Neither a sound card nor a sound server: say so plainly instead of letting ALSA print its
    // configuration errors (headless servers, Xvfb test runs).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    const bool server = std::getenv("PULSE_SERVER") ||
                        (runtime && (std::filesystem::exists(std::filesystem::path(runtime) / "pulse/native", ec) ||
                                     std::filesystem::exists(std::filesystem::path(runtime) / "pipewire-0", ec)));
    if (!server && !std::filesystem::exists("/dev/snd", ec) && !std::getenv("SDL_AUDIODRIVER")) {
        why = "no sound card (/dev/snd) and no sound server";
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: a cube's knock lands with the cube
    want.callback = &SdlSoundBackend::Callback;
    // The device starts paused; the callback finds its backend through g_live once it exists.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (dev == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlSoundBackend> b(new SdlSoundBackend(dev, have.freq, have.channels));
    SDL_PauseAudioDevice(dev, 0);
    return b;
}

SdlSoundBackend::SdlSoundBackend(uint32_t device, int rate, int channels)
    : device_(device), channels_(channels), mixer_(rate) {
    mixer_.LoadEffects();
    SDL_LockAudioDevice(device_);
    g_live = this;
    SDL_UnlockAudioDevice(device_);
}

SdlSoundBackend::~SdlSoundBackend() {
    SDL_LockAudioDevice(device_);
    g_live = nullptr;
    SDL_UnlockAudioDevice(device_);
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundBackend::Callback(void*, uint8_t* stream, int bytes) {
    auto* out = reinterpret_cast<float*>(stream);
    SdlSoundBackend* self = g_live;
    if (!self) {
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    const int frames = bytes / static_cast<int>(sizeof(float)) / self->channels_;
    self->mixer_.Mix(out, frames, self->channels_);
}

void SdlSoundBackend::Play(std::string_view name, float volume) {
    SDL_LockAudioDevice(device_);
    mixer_.Play(name, volume * 0.8f);
    SDL_UnlockAudioDevice(device_);
}

void SdlSoundBackend::SetAmbient(std::string_view name, float volume) {
    SDL_LockAudioDevice(device_);
    mixer_.SetAmbient(name, volume * 0.8f);
    SDL_UnlockAudioDevice(device_);
}

void SdlSoundBackend::SetMuted(bool muted) {
    if (!muted) return;
    SDL_LockAudioDevice(device_);
    mixer_.StopAll();
    SDL_UnlockAudioDevice(device_);
}

}  // namespace plat
