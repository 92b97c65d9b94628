// The one seeded random source of the game.
#pragma once
#include <cstdint>

namespace eng {

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    static float value();
    static uint64_t NextU64();
    static uint64_t State() { return state_; }

private:
    static inline uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace eng
