// Cube intake from the carried stack while the player stands in a delivery zone.
#include "tests/rocks_docks/RocksDocksFixture.h"

namespace rockstest {
namespace {

int Carried() { return static_cast<int>(StackManager::instance->collectables.size()); }

TEST_F(RocksDocksTest, IntakeOnlyWhenBuiltAndNeededOnePerTenthOfASecond) {
    // Unbought: the zone takes nothing even with ice missing.
    SaveRecords(40, E_BuildingStates::UnBuildable, 0, 60, E_IceDockStates::UnBuildable, 0);
    Start();
    Carry(6);
    MeltBlocks(rock()->penguinRocksBuilder->builder.Get(), 2);
    MeltBlocks(dock()->iceDockBuildScript->builder.Get(), 2);
    rock()->penguinRocksBuilder->ifPossibleCollectableTake = true;
    dock()->iceDockBuildScript->ifPossibleCollectableTake = true;
    Seconds(1);
    EXPECT_EQ(Carried(), 6);

    // In service and missing two cubes: the two zones take exactly what is missing, a cube at a time.
    rock()->OnBuy();
    dock()->OnBuy();
    // The timer ran on while the zones could not take, so the first cube goes at once.
    w->Frame(kDt);
    EXPECT_EQ(Carried(), 4) << "one each at once";
    Seconds(0.05);
    EXPECT_EQ(Carried(), 4) << "the next only a tenth later";
    Seconds(1);
    EXPECT_EQ(Carried(), 2) << "nothing once full";
    EXPECT_EQ(rock()->penguinRocksBuilder->progressText->text, "Full");
    EXPECT_EQ(dock()->iceDockBuildScript->progressText->text, "Full");

    // A melting structure takes nothing.
    MeltBlocks(dock()->iceDockBuildScript->builder.Get(), 1);
    dock()->iceDockBuildScript->builder->StartMelt();
    Seconds(0.5);
    EXPECT_EQ(Carried(), 2);
    dock()->iceDockBuildScript->StopMelting();
    Seconds(0.5);
    EXPECT_EQ(Carried(), 1);
}

TEST_F(RocksDocksTest, IntakeStepsStayATenthOfASecondApartAtSixtyFramesASecond) {
    // A tenth of a second is six frames here; restarting the timer at zero after it passed lost a
    // seventh frame every cube.
    Bought(true, false);
    Carry(4);
    MeltBlocks(rock()->penguinRocksBuilder->builder.Get(), 4);
    rock()->penguinRocksBuilder->ifPossibleCollectableTake = true;
    std::vector<int64_t> taken;
    for (int f = 0, carried = Carried(); f < 60; f++) {
        w->Frame(kDt);
        if (Carried() < carried) taken.push_back(eng::Time::frameCount());
        carried = Carried();
    }
    ASSERT_EQ(taken.size(), 4u);
    for (size_t i = 1; i < taken.size(); i++) EXPECT_EQ(taken[i] - taken[i - 1], 6) << "cube " << i;
}

TEST_F(RocksDocksTest, ARefilledDockInBuildingComesIntoServiceWhenTheCubeLands) {
    SaveRecords(0, E_BuildingStates::InService, 0, 60, E_IceDockStates::Building, 0);
    Start();
    EXPECT_TRUE(w->Find("/Docks/Dock1/Mesh")->activeSelf());
    EXPECT_FALSE(w->Find("/Docks/Dock1/Gear")->activeSelf());
    EXPECT_EQ(Registrations(dock()->buildingAdder.Get()), 0);
    IceDockBuildScript* script = dock()->iceDockBuildScript.Get();
    MeltBlocks(script->builder.Get(), 1);
    Carry(1);
    script->GetIceCube();
    EXPECT_EQ(dock()->currentState, E_IceDockStates::Building) << "not before the cube lands";
    Seconds(0.7);
    EXPECT_EQ(dock()->currentState, E_IceDockStates::InService);
    EXPECT_TRUE(w->Find("/Docks/Dock1/Gear")->activeSelf());
    EXPECT_EQ(Registrations(dock()->buildingAdder.Get()), 1);
}

}  // namespace
}  // namespace rockstest
