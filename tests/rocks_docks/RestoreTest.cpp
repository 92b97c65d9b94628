// Start-up from the save: each kind in each state, paid or not; notes across restarts; free
// buildings; the rock's part-paid fill bar; key-D style saves by ID.
#include "engine/UI.h"
#include "tests/rocks_docks/RocksDocksFixture.h"

namespace rockstest {
namespace {


TEST_F(RocksDocksTest, RestoreMatrixOfBothKinds) {
    for (int state = 0; state < 4; state++)
        for (bool paid : {false, true}) {
            SCOPED_TRACE("state " + std::to_string(state) + (paid ? " paid" : " unpaid"));
            SaveRecords(paid ? 0 : 15, static_cast<E_BuildingStates>(state), 3, paid ? 0 : 25,
                        static_cast<E_IceDockStates>(state), 2);
            Start();
            // A bought building serves whatever state its record held; an unpaid one keeps it.
            const int expect = paid ? 2 : state;
            EXPECT_EQ(static_cast<int>(rock()->currentState), expect);
            EXPECT_EQ(static_cast<int>(dock()->currentState), expect);
            EXPECT_EQ(w->Find("/Rocks/Rock1/Mesh")->activeSelf(), expect != 0);
            EXPECT_EQ(w->Find("/Docks/Dock1/Mesh")->activeSelf(), expect != 0);
            EXPECT_EQ(w->Find("/Docks/Dock1/Gear")->activeSelf(), expect == 2);
            EXPECT_EQ(Registrations(rock()->buildingAdder.Get()), expect == 2 ? 1 : 0);
            EXPECT_EQ(Registrations(dock()->buildingAdder.Get()), expect == 2 ? 1 : 0);
            // The zone closes exactly when paid, and a restore runs no purchase (no zone sound).
            EXPECT_EQ(w->Find("/Rocks/Rock1/Zone")->activeSelf(), !paid);
            EXPECT_EQ(w->Find("/Docks/Dock1/Zone")->activeSelf(), !paid);
            EXPECT_EQ(sound->Count("zone_paid"), 0);
            // The saved notes come back, no more: a restored Melted pays no second time.
            EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 3);
            EXPECT_EQ(dock()->moneyDepotRef->NoteCount(), 2);
            Seconds(0.2);
            EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 3);
            // The record says what came up.
            MainSaveLoad s = ReadSaveFile();
            EXPECT_EQ(static_cast<int>((*s.penguinRockReferences)[0].state), expect);
            EXPECT_EQ(static_cast<int>((*s.iceDockReferences)[0].state), expect);
        }
}

TEST_F(RocksDocksTest, NotesAcrossARestartHoldTheLiveCount) {
    SaveRecords(0, E_BuildingStates::InService, 2, 0, E_IceDockStates::InService, 1);
    Start();
    rockAi()->ForceQuitallCustomers();  // +4
    dockAi()->customersInside.emplace_back(Waiting());
    dockAi()->ForceQuitAllCustomersCor();  // +5
    {
        MainSaveLoad s = ReadSaveFile();
        EXPECT_EQ((*s.penguinRockReferences)[0].spawnedMoneyCount, 6);
        EXPECT_EQ((*s.iceDockReferences)[0].spawnedMoneyCount, 6) << "the dock's record follows its depot too";
    }
    Restart();
    EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 6);
    EXPECT_EQ(dock()->moneyDepotRef->NoteCount(), 6);
    Restart();
    EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 6) << "no note doubled by a second start";
    EXPECT_EQ(dock()->moneyDepotRef->NoteCount(), 6);
}

TEST_F(RocksDocksTest, FreeBuildingsLeftUnbuiltComeUpInService) {
    Start(Scene(0, 0));
    EXPECT_EQ(rock()->currentState, E_BuildingStates::InService);
    EXPECT_EQ(dock()->currentState, E_IceDockStates::InService);
    EXPECT_FALSE(w->Find("/Rocks/Rock1/Zone")->activeSelf());
    EXPECT_FALSE(w->Find("/Docks/Dock1/Zone")->activeSelf());
    EXPECT_EQ(Registrations(rock()->buildingAdder.Get()), 1);
    MainSaveLoad s = ReadSaveFile();
    EXPECT_EQ((*s.penguinRockReferences)[0].state, E_BuildingStates::InService);
    EXPECT_EQ((*s.iceDockReferences)[0].state, E_IceDockStates::InService);
}

TEST_F(RocksDocksTest, PartPaidBuildingsShowWhatWasPaid) {
    SaveRecords(10, E_BuildingStates::UnBuildable, 0, 45, E_IceDockStates::UnBuildable, 0);
    Start();
    EXPECT_NEAR(w->Find("/Rocks/Rock1/Zone/Fill")->GetComponent<eng::Image>()->fillAmount, 0.75f, 1e-5f);
    EXPECT_NEAR(w->Find("/Docks/Dock1/Zone/Fill")->GetComponent<eng::Image>()->fillAmount, 0.25f, 1e-5f);
}

TEST_F(RocksDocksTest, FreshRecordsTakeTheScenePriceAndPaymentsGoToTheRecordById) {
    Start();
    MainSaveLoad s = ReadSaveFile();
    ASSERT_TRUE(s.penguinRockReferences && s.iceDockReferences);
    EXPECT_EQ((*s.penguinRockReferences)[0].remainingCost, 40);
    EXPECT_EQ((*s.iceDockReferences)[0].remainingCost, 60);

    // The final payment: zone closes, OnBuy brings it into service, the next link shows.
    rock()->SpendMoney(40);
    EXPECT_FALSE(w->Find("/Rocks/Rock1/Zone")->activeSelf());
    EXPECT_EQ(rock()->currentState, E_BuildingStates::InService);
    EXPECT_TRUE(w->Find("/RockNext")->activeSelf());
    dock()->SpendMoney(60);
    EXPECT_EQ(dock()->currentState, E_IceDockStates::InService);
    EXPECT_TRUE(w->Find("/Docks/Dock1/Gear")->activeSelf());
    // Held in memory for the wallet's write; key D writes it.
    MainSaveLoad::Save();
    s = ReadSaveFile();
    EXPECT_EQ((*s.penguinRockReferences)[0].remainingCost, 0);
    EXPECT_EQ((*s.iceDockReferences)[0].state, E_IceDockStates::InService);
}

TEST_F(RocksDocksTest, RecordsAreFoundByIdNotByPosition) {
    // Records in another order than the scene's buildings, plus one of a building no longer there.
    PrepareSave([](MainSaveLoad& s) {
        s.penguinRockReferences.emplace();
        s.penguinRockReferences->Add(MainSaveLoad::PenguinRockReferences("rock-gone", 0, 9, E_BuildingStates::InService));
        s.penguinRockReferences->Add(MainSaveLoad::PenguinRockReferences("rock-1", 0, 1, E_BuildingStates::InService));
        s.iceDockReferences.emplace();
    });
    Start();
    EXPECT_EQ(rock()->currentState, E_BuildingStates::InService);
    EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 1);
    // The dock had no record: it gets a fresh one.
    MainSaveLoad s = ReadSaveFile();
    ASSERT_EQ(s.iceDockReferences->size(), 1u);
    EXPECT_EQ((*s.iceDockReferences)[0].ID, "dock-1");
    EXPECT_EQ((*s.penguinRockReferences)[0].spawnedMoneyCount, 9) << "a record of a gone rock stays untouched";
}

}  // namespace
}  // namespace rockstest

namespace rockstest {
namespace {

TEST_F(RocksDocksTest, MeltingDuringPlayPaysOnce) {
    Bought(true, true);
    rock()->OnStateMelted();
    dock()->OnStateMelted();
    // The rock's release pays its 4 on top of the melt's 5; the empty dock's release pays nothing.
    EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 9);
    EXPECT_EQ(dock()->moneyDepotRef->NoteCount(), 5);
    EXPECT_FALSE(w->Find("/Docks/Dock1/Gear")->activeSelf());
    MainSaveLoad s = ReadSaveFile();
    EXPECT_EQ((*s.penguinRockReferences)[0].spawnedMoneyCount, 9);
    EXPECT_EQ((*s.iceDockReferences)[0].spawnedMoneyCount, 5);
}

}  // namespace
}  // namespace rockstest

namespace rockstest {
namespace {

TEST_F(RocksDocksTest, SaveEverythingWritesEachBuildingIntoItsOwnRecord) {
    PrepareSave([](MainSaveLoad& s) {
        s.penguinRockReferences.emplace();
        s.penguinRockReferences->Add(MainSaveLoad::PenguinRockReferences("rock-1", 0, 0, E_BuildingStates::InService));
        s.iceDockReferences.emplace();
        s.iceDockReferences->Add(MainSaveLoad::IceDockReferences("dock-other", 7, 0, E_IceDockStates::UnBuildable));
        s.iceDockReferences->Add(MainSaveLoad::IceDockReferences("dock-1", 0, 0, E_IceDockStates::InService));
    });
    Start();
    // Notes laid out without a drop, as a depot copied in by hand would hold them.
    rock()->moneyDepotRef->RestoreMoney(2);
    dock()->moneyDepotRef->RestoreMoney(3);
    w->Find("/Rocks")->GetComponent<PenguinRockManager>()->SaveEverythingInHere();
    w->Find("/Docks")->GetComponent<IceDockManager>()->SaveEverythingInHere();
    MainSaveLoad s = ReadSaveFile();
    EXPECT_EQ((*s.penguinRockReferences)[0].spawnedMoneyCount, 2);
    EXPECT_EQ((*s.iceDockReferences)[1].spawnedMoneyCount, 3);
    EXPECT_EQ((*s.iceDockReferences)[0], MainSaveLoad::IceDockReferences("dock-other", 7, 0, E_IceDockStates::UnBuildable));
}

}  // namespace
}  // namespace rockstest
