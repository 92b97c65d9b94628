// The game's tests: every component class, pose set and report part, before any scene loads.
#include <gtest/gtest.h>

#include "island/IslandTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    RegisterIslandTypes();
    return RUN_ALL_TESTS();
}
