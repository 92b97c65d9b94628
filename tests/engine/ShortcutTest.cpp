// Shortcuts in the math every frame does must give the very bits of the full sums (poses and saved
// states are compared bit for bit): Euler angles about two axes against the product of three turns,
// tiny turns whose parts vanish included.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Math.h"

using namespace eng;

TEST(ShortcutTest, EulerAboutTwoAxesGivesTheBitsOfThreeTurns) {
    auto full = [](const Vec3& deg) {
        const Vec3 r = glm::radians(deg);
        return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
    };
    const float values[] = {0.0f, -0.0f, 1e-30f, -5.0f, 17.3f, 90.0f, 180.0f, -180.0f, 359.0f, 720.0f, -33.21f};
    for (float x : values)
        for (float y : values)
            for (float z : values) {
                const Vec3 deg(x, y, z);
                if ((x != 0) + (y != 0) + (z != 0) < 2) continue;  // one axis is its own angleAxis
                const Quat want = full(deg);
                const Quat got = Euler(deg);
                EXPECT_EQ(std::memcmp(&want, &got, sizeof(Quat)), 0)
                    << x << ", " << y << ", " << z << ": " << got.w << " " << got.x << " " << got.y << " " << got.z
                    << " against " << want.w << " " << want.x << " " << want.y << " " << want.z;
            }
}
