// Island start-up: what a first and a second run find, in the world and in the save file.
#include "tests/island_mines/MinesFixture.h"

namespace minetest {
namespace {

using Rec = MainSaveLoad::IceMineReferences;

class Startup : public MinesTest {};

TEST_F(Startup, FirstRunCreatesOneFreshRecordPerMineAndShowsTheScene) {
    Start();
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(file.currentPlayerMoney, 26);
    EXPECT_EQ(file.speedUpgradeLevel, 1);
    EXPECT_EQ(file.stackUpgradeLevel, 1);
    ASSERT_TRUE(file.iceMineReferences);
    ASSERT_EQ(file.iceMineReferences->size(), 2u);
    EXPECT_EQ((*file.iceMineReferences)[0], Rec("mine-1", 20, 0, 1, 0, 1, 0));
    EXPECT_EQ((*file.iceMineReferences)[1], Rec("mine-2", 500, 0, 1, 0, 1, 0));
    // Only the registries that exist make their lists.
    EXPECT_FALSE(file.igloReferences);
    EXPECT_FALSE(file.penguinRockReferences);
    EXPECT_FALSE(file.iceDockReferences);

    EXPECT_EQ(Get<eng::Text>("/Canvas/Money")->text, "26");
    EXPECT_EQ(Get<CounterScriptableObject>("/Speed")->LevelIndex(), 1);
    EXPECT_EQ(Get<CounterScriptableObject>("/Storage")->LevelIndex(), 1);
    EXPECT_EQ(mine()->currentState, E_IceMineStates::buyPhase);
    EXPECT_EQ(mine()->remainingCost, 20);
    EXPECT_EQ(Get<eng::Text>("/Mines/Mine1/Zone/Board/Price")->text, "20");
    EXPECT_FLOAT_EQ(Get<eng::Image>("/Mines/Mine1/Zone/Board/Fill")->fillAmount, 0);
    EXPECT_FALSE(Go("/Mines/Mine1/Hidden")->activeInHierarchy());
    // The second mine waits behind the first one's reveal link.
    EXPECT_FALSE(Go("/Reveal2")->activeSelf());

    EXPECT_EQ(CardLabel(mineStation(), 0, "Level"), "1");
    EXPECT_EQ(CardLabel(mineStation(), 0, "Price"), "10$");
    EXPECT_EQ(CardLabel(mineStation(), 1, "Level"), "1");
    EXPECT_EQ(CardLabel(mineStation(), 1, "Price"), "15$");
    EXPECT_EQ(Card(mineStation(), 0)->GetComponent<UpgradeCardIndividual>()->buttonImage->sprite, "speed-up");
    for (UpgradeManagerCumulative* s : {stationA(), stationB()}) {
        ASSERT_EQ(s->instantiatedCards.size(), 2u);
        EXPECT_EQ(CardLabel(s, 0, "Price"), "40");
        EXPECT_EQ(CardLabel(s, 1, "Price"), "50");
        EXPECT_EQ(s->instantiatedCards[1]->buttonImage->sprite, "stack");
        EXPECT_FALSE(s->upgradeCanvas->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(s->upgradeCanvas->alpha, 0);
        // The station body faces the world's default way whatever the scene turned it to.
        EXPECT_NEAR(std::abs(glm::dot(s->meshRoot->rotation(), eng::Identity())), 1.0f, 1e-5f);
    }
}

TEST_F(Startup, SecondRunRebuildsAFullDepotWithIdleWorkers) {
    SaveBoughtMine(13);
    Start();
    EXPECT_EQ(mine()->currentState, E_IceMineStates::working);
    EXPECT_FALSE(Go("/Mines/Mine1/Zone")->activeSelf());
    EXPECT_TRUE(Go("/Reveal2")->activeSelf());
    EXPECT_TRUE(Go("/Reveal2b")->activeSelf());
    ASSERT_EQ(depot()->Count(), 13);
    EXPECT_EQ(depot()->placementPoint->childCount(), 13);
    EXPECT_TRUE(worker(1)->gameObject()->activeInHierarchy());
    EXPECT_FALSE(worker(2)->gameObject()->activeSelf());
    EXPECT_EQ(WorkState(1), 0);
    // A restored purchase is not played again.
    EXPECT_EQ(sounds->Count("zone_paid"), 0u);
    Frames(6);
    EXPECT_EQ(DepotText(), "Full");
    Frames(180);
    EXPECT_EQ(depot()->Count(), 13);
    EXPECT_EQ(MineRecord(ReadSaveFile(), "mine-1")->iceCubeCount, 13);
}

// Workers that come up with the scene read the speed level before the save is restored; the
// restored level must still be the one they work at.
TEST_F(Startup, RestoredSpeedLevelReachesWorkersThatCameUpWithTheScene) {
    std::string scene = Scene();
    for (const char* hidden : {R"("name": "Hidden", "active": false)", R"("name": "Worker1", "active": false)",
                               R"("name": "Worker2", "active": false)"}) {
        const size_t at = scene.find(hidden);
        ASSERT_NE(at, std::string::npos);
        const std::string shown = std::string(hidden).substr(0, std::string(hidden).find(','));
        scene.replace(at, std::string(hidden).size(), shown);
    }
    SaveBoughtMine(0, 3);
    Start(scene);
    for (int i : {1, 2}) {
        EXPECT_NEAR(worker(i)->animator->GetFloat("workSpeed"), 3.3571f, 1e-4f) << i;
        EXPECT_EQ(WorkState(i), 1);
    }
    // Two workers at 3.357 cycles/s over 1 s clips cut about 6.7 cubes in a second.
    Frames(60);
    EXPECT_GE(depot()->Count(), 6);
    EXPECT_LE(depot()->Count(), 7);
}

TEST_F(Startup, RecordsAreMatchedByIdWhateverTheirOrder) {
    PrepareSave([](MainSaveLoad& s) {
        s.iceMineReferences.emplace();
        s.iceMineReferences->Add(Rec("old-mine", 0, 9, 4, 2, 4, 1));
        s.iceMineReferences->Add(Rec("mine-1", 0, 2, 1, 0, 1, 0));
    });
    Start();
    // mine-1 takes its own record although it is second; mine-2 had none and gets a fresh one.
    EXPECT_EQ(mine()->currentState, E_IceMineStates::working);
    EXPECT_EQ(depot()->Count(), 2);
    EXPECT_EQ(Get<IceMine>("/Reveal2/Mine2")->remainingCost, 500);
    MainSaveLoad file = ReadSaveFile();
    ASSERT_EQ(file.iceMineReferences->size(), 3u);
    EXPECT_EQ((*file.iceMineReferences)[0], Rec("old-mine", 0, 9, 4, 2, 4, 1));
    EXPECT_EQ((*file.iceMineReferences)[2], Rec("mine-2", 500, 0, 1, 0, 1, 0));
    // A cut cube is saved into mine-1's own record; the record of the mine no longer in the scene stays.
    FramesUntil([&] { return depot()->Count() == 3; }, 120);
    file = ReadSaveFile();
    EXPECT_EQ(MineRecord(file, "mine-1")->iceCubeCount, 3);
    EXPECT_EQ((*file.iceMineReferences)[0], Rec("old-mine", 0, 9, 4, 2, 4, 1));
}

TEST_F(Startup, APriceOfZeroCountsAsBought) {
    std::string scene = Scene();
    const std::string priced = R"("ID": "mine-1", "cost": 20)";
    scene.replace(scene.find(priced), priced.size(), R"("ID": "mine-1", "cost": 0)");
    struct Case {
        const char* name;
        bool savedWithPrice;
    } cases[] = {{"fresh save", false}, {"record from when the mine had a price", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.savedWithPrice)
            PrepareSave([](MainSaveLoad& s) {
                s.iceMineReferences.emplace();
                s.iceMineReferences->Add(Rec("mine-1", 20, 0, 1, 0, 1, 0));
            });
        Start(scene);
        EXPECT_EQ(mine()->currentState, E_IceMineStates::working);
        EXPECT_FALSE(Go("/Mines/Mine1/Zone")->activeSelf());
        EXPECT_TRUE(Go("/Reveal2")->activeSelf());
        EXPECT_EQ(MineRecord(ReadSaveFile(), "mine-1")->remainingCost, 0);
        w.reset();
        eng::SaveWriter::Default().Flush();
        std::filesystem::remove(MainSaveLoad::FilePath());
    }
}

TEST_F(Startup, KeyDRefreshesEveryRecordFromItsMineAndChangesNothingElse) {
    SaveBoughtMine(4, 1, 2, 77);
    Start(QuietScene());
    MainSaveLoad& rec = *MainSaveLoad::instance;
    for (auto& r : *rec.iceMineReferences) {
        r.remainingCost = 999;
        r.iceCubeCount = 55;
    }
    rec.currentPlayerMoney = 1;
    Press("D");
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(*MineRecord(file, "mine-1"), Rec("mine-1", 0, 4, 1, 0, 2, 1));
    EXPECT_EQ(*MineRecord(file, "mine-2"), Rec("mine-2", 500, 0, 1, 0, 1, 0));
    // The wallet's own field is only the wallet's to write.
    EXPECT_EQ(file.currentPlayerMoney, 1);
    EXPECT_EQ(wallet()->money, 77);
    EXPECT_EQ(depot()->Count(), 4);
    EXPECT_EQ(mine()->storageLevel, 2);
}

TEST_F(Startup, PayingTheLastAmountBuysTheMineAndOneWriteHoldsItWithTheWallet) {
    Start();
    BuyFirstMine();
    EXPECT_EQ(wallet()->money, 6);
    EXPECT_EQ(mine()->remainingCost, 0);
    EXPECT_FALSE(Go("/Mines/Mine1/Zone")->activeSelf());
    EXPECT_TRUE(Go("/Mines/Mine1/Hidden")->activeSelf());
    EXPECT_TRUE(Go("/Reveal2")->activeSelf());
    EXPECT_TRUE(Go("/Reveal2b")->activeSelf());
    EXPECT_FALSE(Go("/Reveal3")->activeSelf());
    EXPECT_EQ(WorkState(1), 1);
    EXPECT_EQ(sounds->Count("zone_paid"), 1u);
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(file.currentPlayerMoney, 6);
    EXPECT_EQ(MineRecord(file, "mine-1")->remainingCost, 0);
}

// A purchase cut short by a restart keeps what was paid: the mine's remaining amount reaches the
// file with the wallet's payment.
TEST_F(Startup, ARestartMidPurchaseKeepsThePartPaid) {
    PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = 12; });
    Start();
    ASSERT_TRUE(WalkTo(Pos("/Mines/Mine1/Zone")));
    FramesUntil([&] { return wallet()->money == 0; }, 200);
    ASSERT_EQ(mine()->remainingCost, 8);
    Restart();
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(file.currentPlayerMoney, 0);
    EXPECT_EQ(MineRecord(file, "mine-1")->remainingCost, 8);
    EXPECT_EQ(mine()->remainingCost, 8);
    EXPECT_EQ(Get<eng::Text>("/Mines/Mine1/Zone/Board/Price")->text, "8");
    EXPECT_FLOAT_EQ(Get<eng::Image>("/Mines/Mine1/Zone/Board/Fill")->fillAmount, 0.6f);
}

}  // namespace
}  // namespace minetest
