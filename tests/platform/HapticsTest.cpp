// Controller rumble for the haptic requests: stronger presets rumble harder, sharpness moves the
// feel to the fast motor.
#include <gtest/gtest.h>

#include "platform/sdl/SdlHaptics.h"

using namespace plat;
using P = eng::HapticPreset;

namespace {
// Both motors added up, times the duration: 0.5 low and 0.25 high for 100 ms give 75. A longer
// buzz can therefore outrank a harder one.
float Strength(const Rumble& r) { return (r.low + r.high) * static_cast<float>(r.ms); }
}  // namespace

TEST(Rumble, StrongerPresetsRumbleHarder) {
    const P ladder[] = {P::Selection, P::LightImpact, P::MediumImpact, P::HeavyImpact};
    // Starts at 1 so that each rung has one below it; equal strength fails too.
    for (size_t i = 1; i < std::size(ladder); i++)
        EXPECT_GT(Strength(RumbleFor(ladder[i])), Strength(RumbleFor(ladder[i - 1]))) << eng::HapticPresetName(ladder[i]);
    EXPECT_GT(Strength(RumbleFor(P::Failure)), Strength(RumbleFor(P::Success)));
    for (P p : {P::Selection, P::Success, P::Warning, P::Failure, P::LightImpact, P::MediumImpact, P::HeavyImpact,
                P::RigidImpact, P::SoftImpact}) {
        const Rumble r = RumbleFor(p);
        EXPECT_GT(r.ms, 0u) << eng::HapticPresetName(p);
        EXPECT_LE(r.ms, 300u) << "a tap-length buzz, never a long one";
        EXPECT_LE(std::max(r.low, r.high), 1.0f);
    }
}

TEST(Rumble, ContinuousFollowsIntensityAndSharpness) {
    // Zero intensity must be silent even with sharpness and duration given.
    EXPECT_EQ(Strength(RumbleFor(0.0f, 0.5f, 100)), 0.0f);
    const Rumble dull = RumbleFor(0.8f, 0.0f, 100), sharp = RumbleFor(0.8f, 1.0f, 100);
    EXPECT_GT(dull.low, sharp.low);
    EXPECT_GT(sharp.high, dull.high);
    // Intensity lies above the range and sharpness below it, so one call tries both ends.
    const Rumble over = RumbleFor(5.0f, -3.0f, 100);
    EXPECT_LE(over.low, 1.0f) << "values outside [0, 1] are clamped";
    EXPECT_GE(over.high, 0.0f);
}
