// A small software mixer: a fixed set of voices playing pre-made mono clips into an interleaved
// float stream. Not thread-safe by itself: the SDL backend locks the audio device around calls.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Mixer {
public:
    static constexpr int kVoices = 16;

    explicit Mixer(int sampleRate);
    int sampleRate() const { return rate_; }
    // Builds every effect of eng::kSoundEffects.
    void LoadEffects();
    void SetClip(const std::string& name, std::vector<float> samples);
    bool HasClip(std::string_view name) const;

    // Starts a voice; when all are busy the oldest one gives way. Repeats of the same effect get
    // a slight pitch change each, so a quick run of cubes does not sound like a machine.
    // False for an unknown clip.
    bool Play(std::string_view name, float volume);
    void StopAll();

    // Loops one bed of eng::kAmbientBeds under the voices; "" fades it out. The level glides to
    // its new value over a few hundred milliseconds, so starting, stopping and a change never click.
    // False for an unknown bed (the bed then stops).
    bool SetAmbient(std::string_view name, float volume);
    const std::string& ambient() const { return ambientName_; }
    int ActiveVoices() const;

    // Adds the voices into `out` (frames x channels, interleaved, overwritten) and advances them.
    void Mix(float* out, int frames, int channels);

private:
    struct Voice {
        const std::vector<float>* clip = nullptr;
        double position = 0;
        double step = 1;
        float volume = 0;
        uint64_t started = 0;
    };
    int rate_;
    std::map<std::string, std::vector<float>, std::less<>> clips_;
    std::map<std::string, std::vector<float>, std::less<>> beds_;
    std::string ambientName_;
    const std::vector<float>* bed_ = nullptr;
    size_t bedPosition_ = 0;
    float bedGain_ = 0;    // now
    float bedTarget_ = 0;  // where it glides to
    Voice voices_[kVoices];
    uint64_t serial_ = 0;
    uint32_t variation_ = 0;
};

}  // namespace plat
