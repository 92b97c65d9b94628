// The engine's tests: the engine's component classes, before any scene loads.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::RegisterEngineTypes();
    return RUN_ALL_TESTS();
}
