// Seconds counted toward work that repeats (a take check every 4 s, a cube every 0.1 s), held as
// whole ticks of the clock. Restarting keeps the time counted past the period, so the work runs
// floor(time / period) times whatever the frame length, instead of each period losing the part of
// a frame it overshot. It reads and assigns as the seconds it holds, as the fields it backs are
// described.
#pragma once
#include <cstdint>

#include "engine/Time.h"

namespace eng {

// When the work is due: once the period is counted, or only once more than the period is.
enum class DueWhen { Reached, Passed };

class PeriodTimer {
public:
    // `seconds` already counted: a whole period makes the work due on the first count.
    explicit PeriodTimer(DueWhen when = DueWhen::Reached, double seconds = 0)
        : when_(when), ticks_(Time::ToTicks(seconds)) {}
    PeriodTimer& operator=(double seconds) {
        ticks_ = Time::ToTicks(seconds);
        counted_ = 0;
        return *this;
    }
    operator double() const { return seconds(); }
    double seconds() const { return Time::ToSeconds(ticks_); }
    int64_t ticks() const { return ticks_; }

    // Adds the current frame.
    void Count() {
        counted_ = Time::deltaTicks();
        ticks_ += counted_;
    }
    bool Due(double period) const { return DueAt(ticks_, Time::ToTicks(period)); }
    // The work ran: the next period starts where this one ended, in the frame last counted. A
    // timer that was due before that frame (left waiting, or counting on while its work could not
    // run) starts a whole period from now instead: waiting is not owed later as a burst.
    void Restart(double period);

private:
    bool DueAt(int64_t ticks, int64_t period) const {
        return when_ == DueWhen::Reached ? ticks >= period : ticks > period;
    }
    DueWhen when_;
    int64_t ticks_ = 0;
    int64_t counted_ = 0;  // ticks of the last Count since the last Restart
};

}  // namespace eng
