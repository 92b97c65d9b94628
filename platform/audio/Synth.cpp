#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace plat {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

struct Clip {
    std::vector<float> s;
    int rate;
    void Ensure(size_t n) {
        if (s.size() < n) s.resize(n, 0.0f);
    }
    size_t At(float seconds) const { return static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(rate)); }
};

// A tone whose pitch glides exponentially from f0 to f1, with a short attack and an exponential
// decay; `harmonics` adds the 2nd and 3rd partials for a rounder, bell-like colour.
void Tone(Clip& c, float start, float length, float f0, float f1, float gain, float decay, float h2 = 0, float h3 = 0) {
    const size_t a = c.At(start), n = c.At(length);
    c.Ensure(a + n);
    float phase = 0;
    const float attack = 0.004f;
    for (size_t i = 0; i < n; i++) {
        const float t = static_cast<float>(i) / static_cast<float>(c.rate);
        const float f = f0 * std::pow(f1 / f0, t / length);
        phase += kTau * f / static_cast<float>(c.rate);
        float env = std::exp(-t * decay) * std::min(1.0f, t / attack);
        // Fade the last few milliseconds so a cut never clicks.
        env *= std::min(1.0f, (length - t) / 0.005f);
        const float v = std::sin(phase) + h2 * std::sin(2 * phase) + h3 * std::sin(3 * phase);
        c.s[a + i] += gain * env * v;
    }
}

// Filtered noise burst: the click of a cube or the rustle of a note.
void Noise(Clip& c, float start, float length, float gain, float decay, float smoothing) {
    const size_t a = c.At(start), n = c.At(length);
    c.Ensure(a + n);
    uint32_t x = 0x9E3779B9u;
    float lp = 0;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
        lp += (white - lp) * smoothing;
        const float t = static_cast<float>(i) / static_cast<float>(c.rate);
        c.s[a + i] += gain * lp * std::exp(-t * decay) * std::min(1.0f, (length - t) / 0.003f);
    }
}

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

}  // namespace

std::vector<float> SynthesizeEffect(std::string_view name, int rate) {
    Clip c{{}, rate};
    if (name == "cube_stack") {
        // A light wooden knock.
        Tone(c, 0, 0.09f, 560, 380, 0.55f, 45, 0.25f);
        Noise(c, 0, 0.012f, 0.35f, 300, 0.5f);
    } else if (name == "cube_building") {
        // A deeper, duller thud of ice going into a machine.
        Tone(c, 0, 0.16f, 240, 130, 0.7f, 25, 0.35f, 0.1f);
        Noise(c, 0, 0.05f, 0.3f, 80, 0.12f);
    } else if (name == "note_drop") {
        // A paper flick and a soft high tick: a note settling on the pile.
        Noise(c, 0, 0.06f, 0.4f, 70, 0.35f);
        Tone(c, 0.01f, 0.07f, Note(31), Note(29), 0.12f, 50);
    } else if (name == "note_pay") {
        // A short bright coin ding.
        Tone(c, 0, 0.2f, Note(22), Note(22), 0.32f, 22, 0.0f, 0.15f);
        Tone(c, 0.035f, 0.17f, Note(29), Note(29), 0.22f, 26);
    } else if (name == "zone_paid") {
        // A rising arpeggio, C E G C.
        const int notes[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; i++)
            Tone(c, 0.075f * static_cast<float>(i), 0.32f, Note(notes[i]), Note(notes[i]), 0.3f, 9, 0.3f, 0.08f);
    } else if (name == "card_bought") {
        Tone(c, 0, 0.16f, Note(7), Note(7), 0.35f, 14, 0.25f);
        Tone(c, 0.09f, 0.3f, Note(14), Note(14), 0.35f, 9, 0.25f, 0.05f);
        Tone(c, 0.09f, 0.3f, Note(26), Note(26), 0.08f, 12);
    } else if (name == "card_refused") {
        // Two low buzzy notes going down: a gentle "no".
        Tone(c, 0, 0.12f, 196, 190, 0.3f, 10, 0.5f, 0.33f);
        Tone(c, 0.13f, 0.16f, 156, 150, 0.3f, 10, 0.5f, 0.33f);
    } else if (name == "level_won") {
        // A small fanfare: C E G, then a held C major chord.
        const int run[] = {3, 7, 10};
        for (int i = 0; i < 3; i++)
            Tone(c, 0.11f * static_cast<float>(i), 0.2f, Note(run[i]), Note(run[i]), 0.3f, 8, 0.3f, 0.1f);
        for (int n : {15, 19, 22})
            Tone(c, 0.33f, 0.75f, Note(n), Note(n), 0.2f, 3.5f, 0.25f, 0.05f);
    } else {
        return {};
    }
    // Normalise the loudest effect peak to leave headroom for several at once.
    float peak = 0;
    for (float v : c.s) peak = std::max(peak, std::abs(v));
    if (peak > 0.8f)
        for (float& v : c.s) v *= 0.8f / peak;
    return std::move(c.s);
}

std::vector<float> SynthesizeAmbient(std::string_view name, int rate) {
    if (name != "wind_sea") return {};
    // The loop is made a little longer and its tail is faded into its head, so it has no seam.
    constexpr float kLoop = 12, kFade = 1;
    const size_t n = static_cast<size_t>(kLoop * static_cast<float>(rate));
    const size_t fade = static_cast<size_t>(kFade * static_cast<float>(rate));
    std::vector<float> raw(n + fade);
    uint32_t x = 0x2545F491u;
    float bandLow = 0, band = 0, brown = 0, surf = 0;
    const float dt = 1.0f / static_cast<float>(rate);
    for (size_t i = 0; i < raw.size(); i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
        const float t = static_cast<float>(i) * dt;
        // Wind: noise through a soft band-pass whose centre wanders between about 250 and 700 Hz,
        // in gusts. Every slow curve repeats a whole number of times per loop.
        const float centre = 450 + 200 * std::sin(kTau * t * 2 / kLoop) + 60 * std::sin(kTau * t * 5 / kLoop);
        const float f = 2 * std::sin(std::numbers::pi_v<float> * centre * dt);
        const float q = 0.35f;
        const float high = white - bandLow - q * band;
        band += f * high;
        bandLow += f * band;
        const float gust = 0.55f + 0.45f * std::sin(kTau * t * 3 / kLoop + 1.3f);
        // Sea: deep rumble that swells and falls back twice a loop, a hiss on each wave's crest.
        brown = brown * 0.997f + white * 0.02f;
        surf += (white - surf) * 0.08f;
        const float wave = std::pow(0.5f + 0.5f * std::sin(kTau * t * 2 / kLoop - 0.7f), 2.0f);
        raw[i] = 0.5f * band * gust + 1.6f * brown * (0.35f + 0.65f * wave) + 0.25f * surf * wave * wave;
    }
    std::vector<float> out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < fade; i++) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        out[i] = raw[n + i] * (1 - k) + raw[i] * k;
    }
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : out) v *= 0.5f / peak;
    return out;
}

}  // namespace plat
