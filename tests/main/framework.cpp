// The framework's tests: its component classes and the engine's, before any scene loads.
#include <gtest/gtest.h>

#include "framework/FrameworkTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    RegisterFrameworkTypes();
    return RUN_ALL_TESTS();
}
