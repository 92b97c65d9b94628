// Periodic work counted in ticks: the time past each period is carried, so work every period runs
// floor(time / period) times at any frame length, and a timer that waited does not owe a burst.
#include <gtest/gtest.h>

#include <vector>

#include "engine/PeriodTimer.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Runs `frames` frames of `dt`, counting the timer each frame and firing (then restarting) when
// it is due; gives the frame numbers of the fires.
std::vector<int64_t> Fires(World& w, PeriodTimer& timer, double period, int64_t frames, float dt, bool ready = true) {
    std::vector<int64_t> at;
    for (int64_t f = 0; f < frames; f++) {
        w.Frame(dt);
        timer.Count();
        if (ready && timer.Due(period)) {
            timer.Restart(period);
            at.push_back(Time::frameCount());
        }
    }
    return at;
}

}  // namespace

TEST(PeriodTimer, AThousandPeriodsFireOnceEachAtAnyFrameLength) {
    struct Case {
        const char* name;
        double period;
        float dt;
        bool strictly;  // due once more than the period is counted, not once it is reached
    };
    // Frame lengths that do not divide the period overshoot by part of a frame each time; 0.1 s at
    // 60 Hz ends exactly on a frame, where the old "reset to 0" lost a whole frame every period.
    const Case cases[] = {{"0.1 s at 60 Hz", 0.1, 1.0f / 60, false},   {"0.1 s at 60 Hz, strictly", 0.1, 1.0f / 60, true},
                          {"0.1 s at 0.03 s", 0.1, 0.03f, false},       {"4 s at 0.07 s, strictly", 4.0, 0.07f, true},
                          {"3 s at 144 Hz, strictly", 3.0, 1.0f / 144, true}, {"0.7 s at 90 Hz", 0.7, 1.0f / 90, false},
                          {"2.37 s at 60 Hz", 2.37, 1.0f / 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PeriodTimer timer{c.strictly ? DueWhen::Passed : DueWhen::Reached};
        const int64_t p = Time::ToTicks(c.period);
        int64_t fires = 0;
        const auto frames = static_cast<int64_t>(1000 * c.period / c.dt) + 2;
        for (int64_t f = 0; f < frames; f++) {
            const auto now = Fires(w, timer, c.period, 1, c.dt);
            fires += static_cast<int64_t>(now.size());
            // The periods completed by now: reached at k * period, or passed just after it.
            const int64_t t = Time::ticks();
            const int64_t expected = c.strictly ? (t > 0 ? (t - 1) / p : 0) : t / p;
            ASSERT_EQ(fires, expected) << "frame " << Time::frameCount() << " at " << Time::time() << " s";
        }
        EXPECT_GE(fires, 1000);
    }
}

TEST(PeriodTimer, ATimerLeftDueStartsAWholePeriodFromItsFire) {
    World w;
    // A depot's timer starts a whole period in: the first cube goes in the first frame on it.
    PeriodTimer timer{DueWhen::Reached, 0.1};
    EXPECT_EQ(Fires(w, timer, 0.1, 19, 1.0f / 60), (std::vector<int64_t>{1, 7, 13, 19}))
        << "0.1 s apart from the first, not a frame early for the time it sat due";

    // Counting on while the work cannot run (an intake while the building is not bought): the
    // backlog gives one fire when it can, then more than a period from it, then a period apart.
    PeriodTimer intake{DueWhen::Passed};
    const int64_t start = Time::frameCount();
    EXPECT_TRUE(Fires(w, intake, 0.1, 120, 1.0f / 60, false).empty());
    EXPECT_GT(intake.seconds(), 1.9);
    const auto fires = Fires(w, intake, 0.1, 15, 1.0f / 60);
    EXPECT_EQ(fires, (std::vector<int64_t>{start + 121, start + 128, start + 134}));

    // Due exactly at a frame's start and passed in it: that whole frame is the overshoot.
    PeriodTimer check{DueWhen::Passed};
    Fires(w, check, 4.0, 2403, 1.0f / 60);
    EXPECT_EQ(check.ticks(), 3 * Time::kTicksPerSecond / 60) << "ten 4 s checks in 2400 frames, three frames on";
}

TEST(PeriodTimer, ReadsAndSetsAsTheSecondsItHolds) {
    World w;
    PeriodTimer timer;
    EXPECT_EQ(timer, 0.0);
    w.Frame(1.0f / 60);
    timer.Count();
    w.Frame(1.0f / 60);
    timer.Count();
    EXPECT_EQ(timer.ticks(), 2 * Time::kTicksPerSecond / 60);
    EXPECT_DOUBLE_EQ(timer, 1.0 / 30);
    timer = 3.5;
    EXPECT_EQ(timer.ticks(), 7 * Time::kTicksPerSecond / 2);
    EXPECT_TRUE(timer.Due(3.5));
    EXPECT_FALSE(PeriodTimer(DueWhen::Passed, 3.5).Due(3.5));
}
