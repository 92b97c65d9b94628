// The cube counter each kind shows above its delivery zone.
#include <gtest/gtest.h>

#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/PenguinRocksBuilder.h"

namespace {

struct LabelCase {
    float h;
    const char* rock;
    const char* dock;
};

// The rock rounds up above 0.8, the dock rounds down outside 0.2..0.8; both round halves to even
// between, and both read "Full" once the rounded-up count reaches the need.
const LabelCase kCases[] = {
    {0.0f, "0/20", "0/20"},   {0.1f, "0/20", "0/20"},   {0.5f, "0/20", "0/20"},   {0.7f, "1/20", "1/20"},
    {0.9f, "1/20", "0/20"},   {1.5f, "2/20", "1/20"},   {12.3f, "13/20", "12/20"}, {18.99f, "19/20", "18/20"},
    {19.2f, "Full", "Full"},  {20.0f, "Full", "Full"},
};

TEST(ProgressLabel, RoundingTableOfEachKind) {
    for (const auto& c : kCases) {
        EXPECT_EQ(PenguinRocksBuilder::ProgressLabel(c.h, 20), c.rock) << "rock, h = " << c.h;
        EXPECT_EQ(IceDockBuildScript::ProgressLabel(c.h, 20), c.dock) << "dock, h = " << c.h;
    }
}

TEST(ProgressLabel, DockLandingCountsFullJustUnderTheTotal) {
    // Twenty blocks of 0.05 sum to a hair under 1 in floats.
    float sum = 0;
    for (int i = 0; i < 20; i++) sum += 0.05f;
    EXPECT_TRUE(IceDockBuildScript::IsFull(sum));
    EXPECT_TRUE(IceDockBuildScript::IsFull(1.0f));
    EXPECT_FALSE(IceDockBuildScript::IsFull(0.99f));
    EXPECT_FALSE(IceDockBuildScript::IsFull(19.0f / 20.0f));
}

}  // namespace
