/*
 * Turns effect and ambient samples, synthesized up front, into one output stream. LoadEffects
 * fills two maps; Play and SetAmbient then point a voice or the bed straight at a stored vector,
 * without copying it, which works because a map does not move its entries when others are added.
 * Mix sums the voices and the bed, advances them and limits the result.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/Sound.h"
#include "platform/audio/Synth.h"

namespace plat {

Mixer::Mixer(int sampleRate) : rate_(sampleRate) {}

void Mixer::LoadEffects() {
    for (std::string_view name : eng::kSoundEffects) SetClip(std::string(name), SynthesizeEffect(name, rate_));
    for (std::string_view name : eng::kAmbientBeds) beds_[std::string(name)] = SynthesizeAmbient(name, rate_);
}

bool Mixer::SetAmbient(std::string_view name, float volume) {
    auto it = name.empty() ? beds_.end() : beds_.find(name);
    const bool known = it != beds_.end() && !it->second.empty();
    if (!known) {
        // Fades out what plays; the bed is let go once silent.
        ambientName_.clear();
        bedTarget_ = 0;
        return name.empty();
    }
    // Asking for the bed already in use changes just its level and keeps its place, even during a
    // fade-out.
    if (bed_ != &it->second) {
        bed_ = &it->second;
        bedPosition_ = 0;
        bedGain_ = 0;
    }
    ambientName_ = std::string(name);
    bedTarget_ = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

void Mixer::SetClip(const std::string& name, std::vector<float> samples) { clips_[name] = std::move(samples); }

bool Mixer::HasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

bool Mixer::Play(std::string_view name, float volume) {
    auto it = clips_.find(name);
    if (it == clips_.end() || it->second.empty()) return false;
    Voice* v = nullptr;
    for (Voice& c : voices_)
        if (!c.clip) {
            v = &c;
            break;
        }
    // Serial numbers rise with each start, so the smallest marks the oldest voice.
    if (!v) v = std::min_element(std::begin(voices_), std::end(voices_), [](auto& a, auto& b) { return a.started < b.started; });
    // Cycles through five pitches within about a semitone.
    static constexpr double kSteps[] = {1.0, 1.03, 0.97, 1.05, 0.985};
    *v = Voice{&it->second, 0, kSteps[variation_++ % 5], std::clamp(volume, 0.0f, 1.0f), ++serial_};
    return true;
}

// Silences the voices at once; the ambient bed plays on.
void Mixer::StopAll() {
    for (Voice& v : voices_) v.clip = nullptr;
}

int Mixer::ActiveVoices() const {
    return static_cast<int>(std::count_if(std::begin(voices_), std::end(voices_), [](auto& v) { return v.clip != nullptr; }));
}

void Mixer::Mix(float* out, int frames, int channels) {
    std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const auto& s = *v.clip;
        // Interpolation reads one sample ahead, so a voice ends on reaching the last index.
        const double last = static_cast<double>(s.size() - 1);
        for (int f = 0; f < frames; f++) {
            if (v.position >= last) {
                v.clip = nullptr;
                break;
            }
            const auto i = static_cast<size_t>(v.position);
            const float t = static_cast<float>(v.position - static_cast<double>(i));
            // At position 10.25 this is three quarters of sample 10 and one quarter of sample 11.
            const float x = (s[i] + (s[i + 1] - s[i]) * t) * v.volume;
            for (int ch = 0; ch < channels; ch++) out[static_cast<size_t>(f) * channels + ch] += x;
            v.position += v.step;
        }
    }
    if (bed_) {
        const auto& b = *bed_;
        // About 0.3 s from silence to full.
        const float glide = 1.0f / (0.3f * static_cast<float>(rate_));
        for (int f = 0; f < frames; f++) {
            // At a rate of 48000 the gain moves 1/14400 a frame, so 0 to 0.5 takes 0.15 s. The min
            // and max land exactly on the target, which the release test below relies on.
            if (bedGain_ < bedTarget_) bedGain_ = std::min(bedTarget_, bedGain_ + glide);
            else if (bedGain_ > bedTarget_) bedGain_ = std::max(bedTarget_, bedGain_ - glide);
            const float x = b[bedPosition_] * bedGain_;
            if (++bedPosition_ >= b.size()) bedPosition_ = 0;
            for (int ch = 0; ch < channels; ch++) out[static_cast<size_t>(f) * channels + ch] += x;
        }
        if (bedGain_ <= 0 && bedTarget_ <= 0) bed_ = nullptr;
    }
    // Soft limit: several loud effects at once bend instead of clipping hard.
    for (size_t i = 0, n = static_cast<size_t>(frames) * channels; i < n; i++) {
        const float x = out[i];
        // Below 0.6 the signal is unchanged. An input of 1.0 becomes 0.6 + 0.4 * tanh(1), about
        // 0.90, and louder ones approach 1 without passing it.
        out[i] = std::abs(x) < 0.6f ? x : std::copysign(0.6f + 0.4f * std::tanh((std::abs(x) - 0.6f) / 0.4f), x);
    }
}

}  // namespace plat
