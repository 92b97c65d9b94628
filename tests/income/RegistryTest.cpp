// The igloo registry: records made from the scene on a first run, each igloo restored from the record
// with its own ID, key D, and the figures a run reports.
#include "engine/Report.h"
#include "island/level/IceIslandLevelManager.h"
#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

// Each test puts a save in place or leaves it out, starts a scene of two igloos and compares the
// live objects with the save file as read back from disk. The save has to be written before the
// scene starts, because start-up is when an igloo takes its state from its record. Records are
// looked up by ID, so the checks hold whichever igloo the scene lists first.
class Registry : public Income {
protected:
    // A and B get the same level lists, so a test can tell them apart just by name, place and
    // cost. Their lists have two entries, which makes levels 0 and 1 valid.
    static SceneSetup TwoIglos(bool swapped = false) {
        SceneSetup setup;
        IgloSetup a, b;
        a.groups = b.groups = {2, 3};
        a.stays = b.stays = {5, 6};
        a.cubes = b.cubes = {6, 8};
        b.name = "B";
        b.x = 10;
        b.cost = 70;
        // Positions trade places along with the list order below: B then comes first and stands at
        // A's default x, while A stands at 10. A restore that went by index or by place would mix
        // the two up.
        if (swapped) std::swap(a.x, b.x);
        setup.iglos = swapped ? std::vector<IgloSetup>{b, a} : std::vector<IgloSetup>{a, b};
        return setup;
    }
};

TEST_F(Registry, AFirstRunMakesARecordForEveryIglooFromTheScene) {
    Start(TwoIglos());
    ASSERT_EQ(Go("/Level")->GetComponent<IceIslandLevelManager>()->igloM.Get(), Get<IgloManager>("/Iglos"));
    const MainSaveLoad file = ReadSaveFile();
    ASSERT_TRUE(file.igloReferences);
    ASSERT_EQ(file.igloReferences->size(), 2u);
    const auto* a = IgloRecord(file, "iglo-A");
    const auto* b = IgloRecord(file, "iglo-B");
    ASSERT_TRUE(a && b);
    // The numbers are remaining cost, level and lying notes. TwoIglos leaves A's cost at the
    // setup's default of 40.
    EXPECT_EQ(*a, MainSaveLoad::IgloReferences("iglo-A", 40, 0, 0, 0, E_IgloStates::UnBuildable));
    EXPECT_EQ(*b, MainSaveLoad::IgloReferences("iglo-B", 70, 0, 0, 0, E_IgloStates::UnBuildable));
    auto* registry = Get<IgloManager>("/Iglos");
    ASSERT_EQ(registry->allIglos.size(), 2u);
    EXPECT_EQ(registry->allIglos[0].Get(), iglo("A"));
    EXPECT_EQ(registry->allIglos[1].Get(), iglo("B"));
}

TEST_F(Registry, EachIglooComesBackFromTheRecordWithItsOwnIdWhereverItStandsInTheScene) {
    PrepareSave({{"B", 1, 4}});
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        Start(TwoIglos(swapped));
        EXPECT_EQ(iglo("B")->currentState, E_IgloStates::InService);
        EXPECT_EQ(iglo("B")->currentLevel, 1);
        // Level 1 picks the second entry of the groups {2, 3}, so 3; an igloo left at level 0
        // would give 2.
        EXPECT_EQ(visitors("B")->currentMaxCustomerCount, 3);
        EXPECT_EQ(depot("B")->moneys.size(), 4u);
        EXPECT_EQ(iglo("A")->currentState, E_IgloStates::UnBuildable);
        EXPECT_EQ(iglo("A")->remainingCost, 40) << "a fresh record from the scene";
        EXPECT_TRUE(depot("A")->moneys.empty());
        // Saves find the records by ID too.
        depot("A")->SpawnMoney();
        const MainSaveLoad file = ReadSaveFile();
        EXPECT_EQ(IgloRecord(file, "iglo-A")->spawnedMoneyCount, 1);
        EXPECT_EQ(IgloRecord(file, "iglo-B")->spawnedMoneyCount, 4);
        EXPECT_EQ(IgloRecord(file, "iglo-B")->currentLevel, 1);
        // The note spawned above put a count of 1 in A's record. Without a new save the second
        // pass would restore that note, and A's pile would not be empty.
        PrepareSave({{"B", 1, 4}});
    }
}

TEST_F(Registry, ABoughtIglooSavedBuildingOrMeltedComesBackInServiceWithItsNotesOnce) {
    for (E_IgloStates saved : {E_IgloStates::Building, E_IgloStates::Melted}) {
        SCOPED_TRACE(static_cast<int>(saved));
        MainSaveLoad::instance.reset();
        MainSaveLoad::Load();
        // Starts an empty list, so the record from the previous pass does not remain beside the
        // new one under the same ID.
        MainSaveLoad::instance->igloReferences.emplace();
        MainSaveLoad::instance->igloReferences->Add(MainSaveLoad::IgloReferences("iglo-A", 0, 1, 3, 0, saved));
        MainSaveLoad::Save();
        // The write has to be finished before the instance is dropped, since Start must find this
        // record in the file.
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
        Start(TwoIglos());
        EXPECT_EQ(iglo("A")->currentState, E_IgloStates::InService);
        EXPECT_FALSE(customers()->availableBuildings.empty()) << "it serves again";
        EXPECT_EQ(depot("A")->moneys.size(), 3u) << "the saved notes, and no melt notes at start-up";
        const MainSaveLoad file = ReadSaveFile();
        const auto* r = IgloRecord(file, "iglo-A");
        EXPECT_EQ(r->state, E_IgloStates::InService);
        EXPECT_EQ(r->spawnedMoneyCount, 3);
        EXPECT_EQ(r->currentLevel, 1);
        // This start reads a record that already says InService with 3 notes; a count above 3
        // would mean that restoring adds notes.
        Restart();
        EXPECT_EQ(depot("A")->moneys.size(), 3u);
    }
}

TEST_F(Registry, KeyDWritesEveryIglooAsItStands) {
    PrepareSave({{"A", 0, 0}, {"B", 0, 0}});
    Start(TwoIglos());
    // Changed behind the registry's back: only a full save catches these.
    iglo("B")->currentLevel = 1;
    iglo("A")->remainingCost = 0;
    eng::Input::Reset();
    w->onInput = [] {
        eng::Input::BeginFrame();
        eng::Input::SetKey("D", true);
    };
    Frames(1);
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(IgloRecord(file, "iglo-B")->currentLevel, 1);
    EXPECT_EQ(IgloRecord(file, "iglo-A")->remainingCost, 0);
}

TEST_F(Registry, TheReportCountsBoughtBuildingsAndServedCustomers) {
    PrepareSave({{"A"}});
    Start(TwoIglos());
    eng::Json game = eng::Report::Game();
    EXPECT_EQ(game["buildingsBought"], 1);
    EXPECT_EQ(game["customersServed"], 0);
    // With the spawner running, further customers could enter and push the served count past the
    // two placed here.
    customers()->SetEnabled(false);
    SpawnIntoLine(2);
    // The igloo is empty at first too, so waiting for it to fill must come before waiting for it
    // to empty; otherwise the second wait would end at once.
    FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 400);
    FramesUntil([&] { return visitors()->customersInIglo.empty(); }, 1800);
    game = eng::Report::Game();
    EXPECT_EQ(game["customersServed"], 2);
    // Per building too, in the minute they left, with the seats the igloo had.
    ASSERT_EQ(game["service"].size(), 1u);
    const eng::Json& b = game["service"][0];
    EXPECT_EQ(b["id"], "iglo-A");
    EXPECT_EQ(b["kind"], "igloo");
    // Cut down to whole minutes: at 75 seconds this is 1, and the list then holds two entries, for
    // minutes 0 and 1.
    const auto minute = static_cast<size_t>(eng::Time::time() / 60);
    ASSERT_EQ(b["servedByMinute"].size(), minute + 1);
    EXPECT_EQ(b["servedByMinute"][minute], 2);
    EXPECT_EQ(b["seatsByMinute"][minute], visitors()->GetCurrentLevelsMaxCustomerCount());
}

}  // namespace
