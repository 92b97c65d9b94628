// The game's sound effects, synthesised from a few tones and noise at start-up (no sound files).
#pragma once
#include <string_view>
#include <vector>

namespace plat {

// Mono samples in [-1, 1] for one of eng::kSoundEffects; empty for any other name.
std::vector<float> SynthesizeEffect(std::string_view name, int sampleRate);

// A seamless loop of one of eng::kAmbientBeds (its end runs into its start); empty for any other name.
std::vector<float> SynthesizeAmbient(std::string_view name, int sampleRate);

}  // namespace plat
