// The tick clock: frames add up exactly at any common rate, and a loop of waits keeps its period
// instead of losing each frame's overshoot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

using namespace eng;

namespace {

struct Ticker : Component {
    std::vector<double> at;  // game time of each pass of the loop
    double period = 0;
    Task Loop() {
        for (;;) {
            at.push_back(Time::time());
            co_await Seconds(period);
        }
    }
};

struct Rate {
    const char* name;
    float dt;
    int64_t framesPerHour;
};

}  // namespace

TEST(Clock, AnHourOfFramesIsAnHourAtEveryCommonRate) {
    const Rate rates[] = {{"60 Hz", 1.0f / 60, 216000}, {"30 Hz", 1.0f / 30, 108000}, {"144 Hz", 1.0f / 144, 518400},
                          {"50 Hz", 0.02f, 180000},     {"24 Hz", 1.0f / 24, 86400}};
    for (const Rate& r : rates) {
        World w;
        w.RunFrames(r.framesPerHour, r.dt);
        // A float sum of the frame durations misses by a fraction of a millisecond here.
        EXPECT_EQ(Time::time(), 3600.0) << r.name;
        EXPECT_EQ(Time::ticks(), 3600 * Time::kTicksPerSecond) << r.name;
        EXPECT_EQ(Time::fixedStepCount(), 180000) << r.name << ": one 0.02 s step per 0.02 s, none lost or gained";
        EXPECT_EQ(Time::deltaTime(), r.dt) << r.name << ": the frame's duration reads back unchanged";
    }
}

TEST(Clock, ALoopOfWaitsKeepsItsPeriod) {
    struct Case {
        const char* name;
        double period;
        float dt;
    };
    // Periods that are not whole frames: each wait overshoots by part of a frame.
    const Case cases[] = {{"0.1 s at 30 Hz", 0.1, 1.0f / 30 + 0.002f},
                          {"0.25 s at 60 Hz", 0.25, 0.03f},
                          {"0.7 s at 144 Hz", 0.7, 1.0f / 144},
                          {"1.3 s at 60 Hz", 1.3, 1.0f / 60}};
    for (const Case& c : cases) {
        World w;
        auto* t = w.CreateGameObject("ticker")->AddComponent<Ticker>();
        t->period = c.period;
        w.StartTask(*t, t->Loop());
        const double seconds = 60;
        w.RunSeconds(seconds, c.dt);
        const double expected = std::floor(seconds / c.period) + 1;  // the first pass runs at once
        EXPECT_NEAR(static_cast<double>(t->at.size()), expected, 1.0) << c.name;
        for (size_t i = 1; i < t->at.size(); i++) {
            // Each pass lands within a frame after its due time, never before it.
            const double due = c.period * static_cast<double>(i);
            EXPECT_GE(t->at[i] + 1e-9, due) << c.name << " pass " << i;
            EXPECT_LT(t->at[i], due + c.dt + 1e-9) << c.name << " pass " << i;
        }
    }
}

TEST(Clock, AWaitShorterThanAFrameRunsOnceAFrameAndOwesNothingLater) {
    World w;
    auto* t = w.CreateGameObject("ticker")->AddComponent<Ticker>();
    t->period = 0.001;
    w.StartTask(*t, t->Loop());
    w.RunFrames(60);
    EXPECT_EQ(t->at.size(), 61u);
    // Now slower than the frames: passes that fell behind are not made up in a burst.
    t->period = 0.5;
    const size_t before = t->at.size();
    w.RunFrames(2);
    EXPECT_EQ(t->at.size(), before + 1) << "the first 0.5 s wait starts from now, not from the backlog";
}

TEST(Clock, WaitsTweensAndDelayedCallsEndOnTheFrameTheirTimeIsReached) {
    struct Case {
        const char* name;
        float dt;
        double seconds;
        int64_t frame;  // the frame in which the time is first reached
    };
    const Case cases[] = {{"0.5 s at 60 Hz", 1.0f / 60, 0.5, 30},
                          {"0.35 s at 60 Hz", 1.0f / 60, 0.35, 21},
                          {"0.15 s at 60 Hz", 1.0f / 60, 0.15, 9},
                          {"1 s at 144 Hz", 1.0f / 144, 1.0, 144},
                          {"0.2 s at 50 Hz", 0.02f, 0.2, 10}};
    for (const Case& c : cases) {
        World w;
        struct Owner : Component {};
        auto* go = w.CreateGameObject("owner");
        auto* owner = go->AddComponent<Owner>();
        int64_t invoked = -1, tweened = -1;
        w.Invoke(*owner, "Later", c.seconds, [&] { invoked = Time::frameCount(); });
        Tweens::Move(go->transform(), Vec3(1, 0, 0), static_cast<float>(c.seconds)).OnComplete([&] {
            tweened = Time::frameCount();
        });
        w.Destroy(w.CreateGameObject("doomed"), static_cast<float>(c.seconds));
        int64_t destroyedAt = -1;
        for (int64_t f = 1; f <= c.frame + 2; f++) {
            w.Frame(c.dt);
            if (destroyedAt < 0 && !w.Find("doomed")) destroyedAt = f;
        }
        EXPECT_EQ(invoked, c.frame) << c.name;
        EXPECT_EQ(tweened, c.frame) << c.name;
        EXPECT_EQ(destroyedAt, c.frame) << c.name;
    }
}
