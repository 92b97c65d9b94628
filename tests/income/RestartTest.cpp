// Money across a restart: the save file holds the wallet and every note still owed at every moment of
// a visit, so a restart anywhere finds exactly what the player had, nothing lost and nothing doubled.
#include <map>

#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

class Restart : public Income {
protected:
    static constexpr int kStartMoney = 10;
    SceneSetup setup;
    void SetUp() override {
        Income::SetUp();
        setup.iglos[0].groups = {3};
        setup.iglos[0].stays = {4};
        setup.iglos[0].cubes = {8};
        PrepareSave({{"A"}}, kStartMoney);
        Start(setup);
        customers()->SetEnabled(false);
    }
};

TEST_F(Restart, EveryMomentOfAVisitRestartsWithTheWalletAndNotesItHad) {
    int dropped = 0;
    depot()->onNoteDropped.Add([&] { dropped++; });
    // What a restart at each moment would read, by moment; and what the player had earned then.
    struct Moment {
        std::vector<uint8_t> file;
        int worth;
        std::string step;
    };
    std::vector<Moment> moments;
    std::string step = "queue";
    int checked = 0;
    auto snapshot = [&] {
        std::vector<uint8_t> bytes = SaveFileBytes();
        const int worth = kStartMoney + MoneyUiMovement::kNoteValue * dropped;
        const MainSaveLoad file = MainSaveLoad::Decode(bytes);
        ASSERT_EQ(SavedWorth(file), worth) << "at " << step << ", frame " << eng::Time::frameCount();
        EXPECT_EQ(Worth(), worth) << "live, at " << step;
        checked++;
        if (moments.empty() || moments.back().file != bytes) moments.push_back({std::move(bytes), worth, step});
    };
    auto run = [&](const std::string& name, const std::function<bool()>& done, int limit) {
        step = name;
        for (int n = 0; n < limit && !done(); n++) {
            w->Frame(kDt);
            snapshot();
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(done()) << name;
    };

    snapshot();
    for (int i = 0; i < 3; i++) customers()->SpawnCustomer();
    run("queue", [&] { return !visitors()->customersInIglo.empty(); }, 1800);
    run("walk in", [&] { return FireShown(); }, 1800);
    run("stay", [&] { return visitors()->customersInIglo.empty(); }, 600);
    ASSERT_EQ(dropped, 3);
    // A second release before the first is collected: a pile of six.
    for (int i = 0; i < 3; i++) customers()->SpawnCustomer();
    SetHealth(1);
    run("second visit", [&] { return dropped == 6; }, 3600);
    run("to the depot", [&] { return Steer(DepotSpot()); }, 1200);
    run("collecting", [&] { return depot()->moneys.empty(); }, 600);
    run("notes flying", [&] { return Cash() == kStartMoney + 36; }, 300);
    run("paid", [&] { return true; }, 1);
    ASSERT_EQ(Cash(), kStartMoney + 36);
    ASSERT_GT(checked, 1000);
    // The file changed with each release (three notes in one frame) and each payment.
    ASSERT_EQ(moments.size(), 1u + 2 + 6);

    for (const Moment& m : moments) {
        SCOPED_TRACE(m.step + ", worth " + std::to_string(m.worth));
        w.reset();
        WriteSaveFile(m.file);
        Start(setup);
        customers()->SetEnabled(false);
        EXPECT_EQ(Worth(), m.worth) << "restored";
        const int pile = static_cast<int>(depot()->moneys.size());
        EXPECT_EQ(pile, IgloRecord(ReadSaveFile(), "iglo-A")->spawnedMoneyCount);
        // Everything restored can be collected, and it pays exactly what was owed.
        ASSERT_TRUE(WalkTo(DepotSpot()));
        FramesUntil([&] { return depot()->NoteCount() == 0; }, 900);
        Frames(2);
        EXPECT_EQ(Cash(), m.worth);
        EXPECT_EQ(SavedWorth(ReadSaveFile()), m.worth);
    }
}

TEST_F(Restart, NotesOnTheirWayToTheWalletComeBackToThePile) {
    for (int i = 0; i < 5; i++) depot()->SpawnMoney();
    ASSERT_TRUE(WalkTo(DepotSpot()));
    // Some notes have paid, some fly to the player, some are screen notes, some still lie.
    FramesUntil([&] { return Cash() > kStartMoney; }, 300);
    const int paid = (Cash() - kStartMoney) / MoneyUiMovement::kNoteValue;
    const int owed = depot()->NoteCount();
    ASSERT_GT(depot()->NotesInFlight(), 0);
    ASSERT_EQ(paid + owed, 5);
    const int cash = Cash();
    Income::Restart();
    EXPECT_EQ(Cash(), cash);
    EXPECT_EQ(static_cast<int>(depot()->moneys.size()), owed) << "every unpaid note lies in the pile again";
    EXPECT_EQ(depot()->NotesInFlight(), 0);
}

}  // namespace
