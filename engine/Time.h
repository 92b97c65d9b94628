// Game time. The clock is an integer count of ticks; seconds and the frame's duration derive
// from it, so a run of frames adds up exactly and a wait of 0.5 s is 30 frames of 1/60 s with no
// tolerance anywhere. Frames and physics steps are counted as integers too.
#pragma once
#include <cmath>
#include <cstdint>

namespace eng {

class Time {
public:
    // 7,056,000 ticks a second: 1/24, 1/25, 1/30, 1/50 (the fixed step), 1/60, 1/90, 1/120, 1/144 and
    // 1/240 s are whole numbers of ticks, and a tick (about 0.14 us) is far coarser than a float frame
    // duration's rounding, so 1.0f / 60 turns into exactly 117,600 ticks.
    static constexpr int64_t kTicksPerSecond = 7'056'000;
    static int64_t ToTicks(double seconds) {
        return std::isfinite(seconds) ? std::llround(seconds * static_cast<double>(kTicksPerSecond)) : 0;
    }
    static constexpr double ToSeconds(int64_t ticks) {
        return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
    }

    static float deltaTime() { return static_cast<float>(ToSeconds(deltaTicks_)); }
    static float fixedDeltaTime() { return static_cast<float>(ToSeconds(fixedDeltaTicks_)); }
    // Seconds since start at the beginning of the current frame.
    static double time() { return ToSeconds(ticks_); }
    // The clock itself: ticks since start, and the current frame's share of them.
    static int64_t ticks() { return ticks_; }
    static int64_t deltaTicks() { return deltaTicks_; }
    static int64_t fixedDeltaTicks() { return fixedDeltaTicks_; }
    static int64_t frameCount() { return frame_; }
    static int64_t fixedStepCount() { return fixedSteps_; }
    static bool inFixedStep() { return inFixed_; }
    // Longest frame the simulation accepts; a hitch beyond it is clipped.
    static constexpr float maximumDeltaTime = 0.1f;

private:
    friend class World;
    static inline int64_t deltaTicks_ = kTicksPerSecond / 60;
    static inline int64_t fixedDeltaTicks_ = kTicksPerSecond / 50;
    static inline int64_t ticks_ = 0;
    static inline int64_t frame_ = 0;
    static inline int64_t fixedSteps_ = 0;
    static inline bool inFixed_ = false;
};

class Application {
public:
    // 0 or less: uncapped. The platform loop honours it; headless runs ignore it.
    static inline int targetFrameRate = -1;
    static inline bool isPlaying = true;
    // Counts the times the window came back from hidden, minimised or unfocused (set by the platform).
    static inline int64_t resumes = 0;
};

}  // namespace eng
