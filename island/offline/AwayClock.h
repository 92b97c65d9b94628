// The wall clock the game reads for time away, in whole seconds since 1970 (UTC). One seam: tests set
// it, and $ICE_NOW (seconds since 1970) fixes it for a whole run of the app.
#pragma once
#include <cstdint>
#include <functional>

namespace offline {

class AwayClock {
public:
    static int64_t Now();
    // Replaces the clock until reset with nullptr.
    static void Set(std::function<int64_t()> clock);
};

}  // namespace offline
