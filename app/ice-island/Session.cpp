/*
 * Runs the game frame by frame and decides when it ends. Each Frame call steps the world, which
 * calls back into the input hook set by the constructor, then counts the frame, runs the optional
 * check and applies a pending scene change. Finished combines the quit flag with the frame and
 * time limits, and RunHeadless loops on the two.
 */
#include "app/ice-island/Session.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Report.h"
#include "engine/SceneList.h"
#include "engine/StateHash.h"
#include "engine/Time.h"

namespace app {

namespace {
constexpr float kHeadlessStep = 1.0f / 60.0f;
}  // namespace

GameSession::GameSession(std::optional<eng::InputScript> script, Limits limits, std::string screenshot)
    : script_(std::move(script)), limits_(limits), screenshot_(std::move(screenshot)) {
    // Step 1 of every frame: fresh went-down flags, then the window's events, then the script.
    world_.onInput = [this] {
        // This has to come first, or it would clear the went-down flags that the sources below set
        // for this frame. The hook captures this, so the session must stay at its address while
        // the world can call it.
        eng::Input::BeginFrame();
        if (pollInput) pollInput();
        if (script_) script_->Apply(eng::Time::time());
        if (autoPlayer_) autoPlayer_->Apply(world_);
    };
}

void GameSession::EnableAutoplay(uint64_t seed) { autoPlayer_ = std::make_unique<autoplay::AutoPlayer>(seed); }

void GameSession::EnableCheck() { check_ = std::make_unique<IslandCheck>(); }

void GameSession::Start(int buildIndex) { eng::SceneList::Get().LoadNow(world_, buildIndex); }

void GameSession::Frame(float dt) {
    // Floats near 1/60 lie about 1.9e-9 apart, so this passes just the exact headless step. One
    // other step switches seconds() to the engine clock for good.
    if (std::abs(dt - kHeadlessStep) > 1e-9f) fixedFrames_ = false;
    world_.Frame(dt);
    frames_++;
    // Once a rule has broken the check is skipped, so broken_ keeps the first failure.
    if (check_ && broken_.empty())
        if (std::string why = check_->Check(world_); !why.empty()) {
            broken_ = "frame " + std::to_string(eng::Time::frameCount()) + ": " + why;
            quit_ = true;
        }
    if (script_ && script_->quitRequested()) quit_ = true;
    // Between frames is the one safe point to replace the scene (the logo scene asks for the next one).
    eng::SceneList::Get().ApplyPending(world_);
}

bool GameSession::Finished() const {
    if (quit_) return true;
    if (limits_.frames > 0 && frames_ >= limits_.frames) return true;
    return limits_.seconds > 0 && eng::Time::ticks() >= eng::Time::ToTicks(limits_.seconds);
}

void GameSession::RunHeadless() {
    if (limits_.seconds > 0) {
        // 10 s gives about 599.99997, which rounds to 600 frames. The minimum of 1 matters for
        // tiny times, since a limit of 0 frames means no limit.
        limits_.frames = std::max<int64_t>(1, std::llround(limits_.seconds / kHeadlessStep));
        limits_.seconds = 0;
    }
    while (!Finished()) Frame(kHeadlessStep);
}

double GameSession::seconds() const {
    return fixedFrames_ ? static_cast<double>(frames_) / 60.0 : eng::Time::time();
}

double GameSession::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
}

nlohmann::json GameSession::Summary() const {
    nlohmann::json j;
    j["frames"] = frames_;
    j["seconds"] = seconds();
    j["scene"] = eng::SceneList::Get().activeScene().name;
    j["stateHash"] = eng::HashHex(eng::StateHash(world_));
    j["wallSeconds"] = wallSeconds();
    j["game"] = eng::Report::Game();
    return j;
}

}  // namespace app
