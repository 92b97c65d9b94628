// Game time. Frames and physics steps are counted as integers; seconds derive from the frame
// durations, which are fixed (1/60 s) in headless runs so tests are exact.
#pragma once
#include <cstdint>

namespace eng {

class Time {
public:
    static float deltaTime() { return delta_; }
    static float unscaledDeltaTime() { return delta_; }
    static float fixedDeltaTime() { return fixedDelta_; }
    // Seconds since start at the beginning of the current frame.
    static double time() { return time_; }
    static float timeSinceLevelLoad() { return static_cast<float>(time_ - levelStart_); }
    static int64_t frameCount() { return frame_; }
    static int64_t fixedStepCount() { return fixedSteps_; }
    static bool inFixedStep() { return inFixed_; }
    // Longest frame the simulation accepts; a hitch beyond it is clipped.
    static constexpr float maximumDeltaTime = 0.1f;

private:
    friend class World;
    static inline float delta_ = 1.0f / 60.0f;
    static inline float fixedDelta_ = 0.02f;
    static inline double time_ = 0;
    static inline double levelStart_ = 0;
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
