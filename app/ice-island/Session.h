// A run of the game: the world, the scene list, scripted input, the frame and its end.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/InputScript.h"
#include "engine/PlatformHost.h"
#include "engine/World.h"
#include "island/autoplay/AutoPlayer.h"
#include "island/level/IslandCheck.h"

namespace app {

class GameSession final : public eng::PlatformHost {
public:
    struct Limits {
        int64_t frames = 0;   // 0: no frame limit
        double seconds = 0;   // 0: no time limit (window runs; headless turns seconds into frames)
    };
    GameSession(std::optional<eng::InputScript> script, Limits limits, std::string screenshot);

    // Loads the scene with this build index (checked before, at start-up).
    void Start(int buildIndex);
    // The game's own player answers the frame's input after the window and the script.
    void EnableAutoplay(uint64_t seed);
    // The island's bookkeeping is checked after every frame; a broken rule ends the run.
    void EnableCheck();
    // "frame N: rule" once a checked rule broke, else empty.
    const std::string& brokenRule() const { return broken_; }

    // ---- PlatformHost ----
    eng::World& world() override { return world_; }
    void Frame(float dt) override;
    bool Finished() const override;
    void RequestQuit() override { quit_ = true; }
    int64_t frameLimit() const override { return limits_.frames; }
    const std::string& screenshotPath() const override { return screenshot_; }

    // Headless: 1/60 s frames, as fast as the machine allows, until Finished.
    void RunHeadless();

    int64_t frames() const { return frames_; }
    // Game seconds: derived from the frame count when every frame was 1/60 s.
    double seconds() const;
    double wallSeconds() const;
    // frames, seconds, scene, stateHash, wallSeconds and the game's own figures under "game".
    nlohmann::json Summary() const;

private:
    eng::World world_;
    std::optional<eng::InputScript> script_;
    Limits limits_;
    std::string screenshot_;
    int64_t frames_ = 0;
    bool fixedFrames_ = true;
    bool quit_ = false;
    std::unique_ptr<autoplay::AutoPlayer> autoPlayer_;
    std::unique_ptr<IslandCheck> check_;
    std::string broken_;
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
};

}  // namespace app
