// Seconds counted toward work that repeats (a take check every 4 s, a cube every 0.1 s), held as
// whole ticks of the clock. Restarting keeps the time counted past the period, so the work runs
// floor(time / period) times whatever the frame length, instead of each period losing the part of
// a frame it overshot. It reads and assigns as the seconds it holds, as the fields it backs are
// described.
#pragma once
#include <cstdint>

#include "engine/Time.h"

namespace eng {

class PeriodTimer {
public:
    PeriodTimer() = default;
    // Starts with `seconds` already counted (a whole period: due on the first count).
    explicit PeriodTimer(double seconds) : ticks_(Time::ToTicks(seconds)) {}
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
    // At least / more than `period` counted.
    bool Reached(double period) const { return ticks_ >= Time::ToTicks(period); }
    bool Passed(double period) const { return ticks_ > Time::ToTicks(period); }
    // The work ran: the next period starts where this one ended, within the frame last counted. A
    // period that was complete before that frame (a due timer left waiting, or one counting on
    // while its work could not run) starts again in this frame instead: waiting is not owed later.
    void Restart(double period);

private:
    int64_t ticks_ = 0;
    int64_t counted_ = 0;  // ticks of the last Count since the last Restart
};

}  // namespace eng
