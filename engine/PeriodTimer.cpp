/*
 * Ends a period of 10: 12 ticks after counting 3 leave 2, but 15 leave 0.
 */
#include "engine/PeriodTimer.h"

namespace eng {

void PeriodTimer::Restart(double period) {
    const int64_t p = Time::ToTicks(period);
    const bool dueBefore = DueAt(ticks_ - counted_, p);
    ticks_ = dueBefore || ticks_ < p ? 0 : ticks_ - p;
    counted_ = 0;
}

}  // namespace eng
