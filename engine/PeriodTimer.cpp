#include "engine/PeriodTimer.h"

#include <algorithm>

namespace eng {

void PeriodTimer::Restart(double period) {
    // Past the period by less than the last frame: the period ended in it, and the rest is carried.
    const int64_t over = ticks_ - Time::ToTicks(period);
    ticks_ = std::max<int64_t>(0, std::min(over, counted_ - 1));
    counted_ = 0;
}

}  // namespace eng
