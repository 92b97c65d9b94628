// A display for the tests that open a window: the session's own, or a private Xvfb started for
// this test binary (and stopped after it).
#pragma once

namespace testing_display {

// True when a window can be opened; starts Xvfb on first use when $DISPLAY is unset.
bool Available();

}  // namespace testing_display

// Skips the test with the reason when there is no display to draw into.
#define REQUIRE_DISPLAY()                                                            \
    do {                                                                             \
        if (!testing_display::Available()) GTEST_SKIP() << "no display and no Xvfb"; \
    } while (0)
