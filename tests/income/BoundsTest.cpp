// A save that decodes but asks for more than the island can hold (levels of a thousand, thousands
// of cubes in a mine's depot) starts the island bounded by what the scene holds, and says so once.
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "island/upgrades/UpgradeManagerIndividual.h"
#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

class Bounds : public Income {};

TEST_F(Bounds, AMineRecordPastTheSceneIsBoundByItsStationPricesAndDepot) {
    IslandWorld::PrepareSave([](MainSaveLoad& s) {
        s.iceMineReferences.emplace().Add(MainSaveLoad::IceMineReferences("mine-1", 0, 5000, 1000, 1000, 1000, 1000));
    });
    testing::internal::CaptureStderr();
    StartIsland();
    const std::string err = testing::internal::GetCapturedStderr();
    IceMine* mine = nullptr;
    for (IceMine* m : w->FindObjectsOfType<IceMine>(true))
        if (m->ID == "mine-1") mine = m;
    ASSERT_TRUE(mine);
    const UpgradeManagerIndividual* station = mine->upgradeManager.Get();
    const IceMineDepot* depot = mine->iceDepot.Get();
    ASSERT_TRUE(station && depot);
    EXPECT_EQ(mine->speedLevel, station->maxSpeed);
    EXPECT_EQ(mine->storageLevel, station->maxStorage);
    EXPECT_EQ(mine->speedCostIndex, static_cast<int>(mine->speedCosts.size()) - 1);
    EXPECT_EQ(mine->storageCostIndex, static_cast<int>(mine->storageCosts.size()) - 1);
    EXPECT_EQ(depot->Count(), depot->Capacity()) << "the depot is full, no fuller";
    const std::string said = "MainSaveLoad.dat: values past what the island holds, bounded:";
    ASSERT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said, err.find(said) + 1), std::string::npos) << "said once: " << err;
    EXPECT_NE(err.find("mine-1.iceCubeCount 5000 -> " + std::to_string(depot->Capacity())), std::string::npos) << err;
    EXPECT_NE(err.find("mine-1.speedLevel 1000 -> " + std::to_string(station->maxSpeed)), std::string::npos) << err;

    // The bounded record is what the next save writes.
    Frames(2);
    MainSaveLoad::Save();
    const MainSaveLoad file = ReadSaveFile();
    for (const auto& r : *file.iceMineReferences)
        if (r.ID == "mine-1") EXPECT_EQ(r.storageLevel, station->maxStorage);
}

}  // namespace
