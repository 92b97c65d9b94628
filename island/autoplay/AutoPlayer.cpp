#include "island/autoplay/AutoPlayer.h"

#include "engine/World.h"

namespace autoplay {

struct AutoPlayer::State {
    uint64_t seed = 0;
};

AutoPlayer::AutoPlayer(uint64_t seed) : s_(std::make_unique<State>()) { s_->seed = seed; }
AutoPlayer::~AutoPlayer() = default;

void AutoPlayer::Apply(eng::World&) {}

}  // namespace autoplay
