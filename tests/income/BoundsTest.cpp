// A save that decodes but asks for more than the island can hold (levels of a thousand, thousands
// of cubes in a mine's depot) starts the island bounded by what the scene holds, and says so once.
#include <climits>

#include "island/buildings/IceDock.h"
#include "island/buildings/PenguinRock.h"
#include "island/level/IslandCheck.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "island/upgrades/CounterScriptableObject.h"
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
        if (r.ID == "mine-1") {
            EXPECT_EQ(r.storageLevel, station->maxStorage);
        }
}

// The player's levels, an igloo's type and the notes on its depot, from records that read but ask
// for too much: the island starts with as many notes as the depot lays out (3 x 2 cells x its layers),
// the rest paid into the wallet, and the books balance from the first frame.
TEST_F(Bounds, PlayerLevelsIgloTypeAndNotesAreBoundAndTheNotesPastThePilePaid) {
    const int pile = 3 * 2 * MoneyDepot::kMaxLayers;
    struct Case {
        const char* name;
        int level;        // the igloo's and both counters'
        int notes;
        int money;
        int wantLevel;    // the igloo's; the counters' are bound by their maximum 3
        int wantCounter;
        int wantNotes;    // laid on the pile
        int64_t wantMoney;
        bool said;
    };
    const Case cases[] = {
        {"a level of a billion", 1000000000, 0, 26, 1, 3, 0, 26, true},
        {"a negative level (repaired, not bound)", -5, 0, 26, 0, 1, 0, 26, false},
        {"ten million notes", 1, 10000000, 26, 1, 1, 0 + pile, 26 + 6LL * (10000000 - pile), true},
        {"ten million notes into a nearly full wallet", 1, 10000000, INT_MAX - 10, 1, 1, pile, INT_MAX, true},
        {"a pile just at the bound", 1, pile, 26, 1, 1, pile, 26, false},
    };
    const SceneSetup two{.iglos = {IgloSetup{.groups = {3, 3}, .stays = {6, 6}, .cubes = {8, 8}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        IslandWorld::PrepareSave([&](MainSaveLoad& s) {
            s.currentPlayerMoney = c.money;
            s.speedUpgradeLevel = c.level;
            s.stackUpgradeLevel = c.level;
            s.igloReferences.emplace().Add(
                MainSaveLoad::IgloReferences("iglo-A", 0, c.level, c.notes, 0, E_IgloStates::InService));
        });
        IslandCheck check;
        testing::internal::CaptureStderr();
        Start(two);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(iglo()->currentLevel, c.wantLevel);
        EXPECT_EQ(Get<CounterScriptableObject>("/Speed")->LevelIndex(), c.wantCounter);
        EXPECT_EQ(Get<CounterScriptableObject>("/Storage")->LevelIndex(), c.wantCounter);
        EXPECT_EQ(static_cast<int>(depot()->moneys.size()), c.wantNotes);
        EXPECT_LE(w->FindObjectsOfType<Money>(true).size(), static_cast<size_t>(pile + 10)) << "no more notes made";
        EXPECT_EQ(wallet()->money, c.wantMoney);
        const std::string said = "MainSaveLoad.dat: values past what the island holds, bounded:";
        const size_t at = err.find(said);
        EXPECT_EQ(at != std::string::npos, c.said) << err;
        if (at != std::string::npos) {
            EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once: " << err;
        }
        EXPECT_EQ(check.Check(*w), "");

        // What was paid is in the file with the bound pile: the next start pays nothing again.
        Frames(2);
        eng::SaveWriter::Default().Flush();
        const MainSaveLoad file = ReadSaveFile();
        EXPECT_EQ(file.currentPlayerMoney, c.wantMoney);
        EXPECT_EQ(IgloRecord(file, "iglo-A")->spawnedMoneyCount, c.wantNotes);
        testing::internal::CaptureStderr();
        Restart();
        EXPECT_EQ(testing::internal::GetCapturedStderr().find(said), std::string::npos);
        EXPECT_EQ(wallet()->money, c.wantMoney);
    }
}

// The shipped island's rocks and docks lay out their saved notes no higher than their own grids.
TEST_F(Bounds, RockAndDockPilesOfMillionsAreLaidOutToTheirGridsAndTheRestPaid) {
    IslandWorld::PrepareSave([](MainSaveLoad& s) {
        s.currentPlayerMoney = 0;
        s.penguinRockReferences.emplace().Add(MainSaveLoad::PenguinRockReferences("rock-1", 0, 10000000, E_BuildingStates::InService));
        s.iceDockReferences.emplace().Add(MainSaveLoad::IceDockReferences("dock-1", 0, 10000000, E_IceDockStates::InService));
    });
    IslandCheck check;
    testing::internal::CaptureStderr();
    StartIsland();
    const std::string err = testing::internal::GetCapturedStderr();
    int64_t laid = 0;
    for (PenguinRock* r : w->FindObjectsOfType<PenguinRock>(true))
        if (r->ID == "rock-1") {
            ASSERT_TRUE(r->moneyDepotRef);
            EXPECT_EQ(static_cast<int>(r->moneyDepotRef->moneys.size()), r->moneyDepotRef->MaxRestored());
            laid += r->moneyDepotRef->MaxRestored();
        }
    for (IceDock* d : w->FindObjectsOfType<IceDock>(true))
        if (d->ID == "dock-1") {
            ASSERT_TRUE(d->moneyDepotRef);
            EXPECT_EQ(static_cast<int>(d->moneyDepotRef->moneys.size()), d->moneyDepotRef->MaxRestored());
            laid += d->moneyDepotRef->MaxRestored();
        }
    EXPECT_EQ(wallet()->money, 6 * (20000000 - laid)) << err;
    EXPECT_NE(err.find("rock-1.spawnedMoneyCount 10000000 ->"), std::string::npos) << err;
    EXPECT_NE(err.find("dock-1.spawnedMoneyCount 10000000 ->"), std::string::npos) << err;
    EXPECT_EQ(check.Check(*w), "");
}

}  // namespace
