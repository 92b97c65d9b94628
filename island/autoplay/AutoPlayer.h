// A player of our own for headless measurement and the window's attract mode. It looks only at what a
// person sees on the screen and answers only as a person can: joystick axes and taps.
#pragma once
#include <cstdint>
#include <memory>

namespace eng {
class World;
}

namespace autoplay {

class AutoPlayer {
public:
    explicit AutoPlayer(uint64_t seed);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Step 1 of a frame, after the window's and the script's input: writes this frame's axes and taps.
    void Apply(eng::World& world);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace autoplay
