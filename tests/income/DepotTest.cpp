// Money depots: the grid the notes lie in, the collection pace, leaving and coming back, the flight
// to the player and the screen note that pays.
#include <map>

#include "tests/income/IncomeFixture.h"

using namespace income;
using eng::Vec3;

namespace {

class Depot : public Income {
protected:
    // Igloo A bought with `notes` lying in its depot (rows 3, columns 2).
    void StartWith(int notes, int money = 26) {
        PrepareSave({{"A", 0, notes}}, money);
        Start();
    }
    // Frame numbers at which a note left the pile, from now on.
    std::vector<int64_t> departures;
    void RecordDepartures() {
        departures.clear();
        // Left so far = there at the start + dropped since - lying now (a drop may leave in its frame).
        auto dropped = std::make_shared<int>(0);
        auto counted = std::make_shared<int>(0);
        const int there = static_cast<int>(depot()->moneys.size());
        depot()->onNoteDropped.Add([dropped] { ++*dropped; });
        w->onFrameEnd = [this, dropped, counted, there] {
            const int gone = there + *dropped - static_cast<int>(depot()->moneys.size());
            for (; *counted < gone; ++*counted) departures.push_back(eng::Time::frameCount());
        };
    }
    Vec3 Cell(const Money* note) const { return note->transform()->localPosition; }
};

// Frames a wait of `seconds` takes at 60 frames a second (0 waits for the next frame).
int WaitFrames(float seconds) { return std::max(1, static_cast<int>(std::ceil(seconds * 60 - 1e-4f))); }

TEST_F(Depot, NotesFillEveryCellOfALayerBeforeTheNextStarts) {
    StartWith(0);
    struct Place {
        int k, column, line, layer;
    };
    // rows 3, columns 2: a line's first note in column 1, its last in column 0.
    const Place cells[] = {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 0, 0, 0}, {4, 1, 1, 0}, {5, 2, 1, 0},  {6, 0, 1, 0},
                          {7, 1, 0, 1}, {8, 2, 0, 1}, {9, 0, 0, 1}, {12, 0, 1, 1}, {13, 1, 0, 2}};
    for (int k = 1; k <= 13; k++) depot()->SpawnMoney();
    ASSERT_EQ(depot()->moneys.size(), 13u);
    const float spacing = 0.6f, layer = 0.1f;
    for (const Place& c : cells) {
        SCOPED_TRACE(c.k);
        Money* note = depot()->moneys[static_cast<size_t>(c.k - 1)].Get();
        const Vec3 want(spacing * c.column, layer * c.layer, -spacing * c.line);
        EXPECT_NEAR(glm::distance(Cell(note), want), 0, 1e-5f);
        EXPECT_EQ(note->transform()->parent(), depot()->spawnPoint.Get());
        EXPECT_EQ(Vec3(note->x, note->y, note->z), want);
    }
    // Each note grows from the template's size to full size in 0.3 s.
    Money* last = depot()->moneys.back().Get();
    EXPECT_NEAR(last->transform()->localScale.x, 0.3f, 1e-5f);
    Frames(19);
    EXPECT_NEAR(last->transform()->localScale.x, 1, 1e-5f);
}

TEST_F(Depot, ASavedPileIsLaidOutAsThatManyDropsAndANewNoteTakesTheCellLastLeft) {
    StartWith(0);
    for (int k = 0; k < 7; k++) depot()->SpawnMoney();
    std::vector<Vec3> dropped;
    for (auto& m : depot()->moneys) dropped.push_back(Cell(m.Get()));
    Frames(5);
    Restart();
    ASSERT_EQ(depot()->moneys.size(), 7u) << "the seven notes come back";
    for (size_t i = 0; i < 7; i++) EXPECT_EQ(Cell(depot()->moneys[i].Get()), dropped[i]) << i;

    // Two leave (newest first), the player steps off, and the next drop lands where the last one left.
    RecordDepartures();
    const Money* newest = depot()->moneys.back().Get();
    const Money* second = depot()->moneys[5].Get();
    Steer(DepotSpot());
    FramesUntil([&] { return departures.size() >= 2; }, 900);
    eng::Ref<Money> first = depot()->moneys.empty() ? nullptr : depot()->moneys.back().Get();
    EXPECT_NE(first.Get(), newest);
    EXPECT_NE(first.Get(), second);
    ASSERT_TRUE(WalkTo(DepotSpot() + Vec3(0, 0, -5)));
    const size_t left = depot()->moneys.size();
    depot()->SpawnMoney();
    EXPECT_EQ(Cell(depot()->moneys.back().Get()), dropped[left]);
}

TEST_F(Depot, CollectionSpeedsUpAfterTenTwentyAndThirtyNotes) {
    struct Case {
        int notes;
        int framesFirstToLast;
    };
    // 0.1 s after each of notes 1-10, 0.05 s after 11-20, 0.01 s after 21-30, a frame after later ones.
    const Case cases[] = {{10, 9 * 6}, {11, 10 * 6}, {20, 60 + 9 * 3}, {21, 60 + 10 * 3}, {30, 90 + 9}, {31, 90 + 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        StartWith(c.notes, 0);
        RecordDepartures();
        ASSERT_TRUE(WalkTo(DepotSpot()));
        FramesUntil([&] { return depot()->moneys.empty(); }, 600);
        ASSERT_EQ(departures.size(), static_cast<size_t>(c.notes));
        EXPECT_EQ(departures.back() - departures.front(), c.framesFirstToLast);
        for (int k = 1; k < c.notes; k++)
            EXPECT_EQ(departures[k] - departures[k - 1], WaitFrames(MoneyDepot::CollectDelay(k))) << "after note " << k;
        // The wait after the last note, then the task finds the pile empty and ends.
        Frames(WaitFrames(MoneyDepot::CollectDelay(c.notes)));
        EXPECT_FALSE(depot()->_sendMoneyUpdateRoutine.IsRunning()) << "an empty pile ends the task";
        // Each note flies 0.5 s to the player, then 1 s to the wallet label.
        Frames(95);
        EXPECT_EQ(Cash(), 6 * c.notes);
        EXPECT_EQ(depot()->NoteCount(), 0);
        EXPECT_EQ(IgloRecord(ReadSaveFile(), "iglo-A")->spawnedMoneyCount, 0);
        EXPECT_EQ(ReadSaveFile().currentPlayerMoney, 6 * c.notes);
    }
}

TEST_F(Depot, LeavingMidCollectionStopsItButNotesInFlightStillPay) {
    StartWith(9, 0);
    RecordDepartures();
    Steer(DepotSpot());
    FramesUntil([&] {
        Steer(DepotSpot());
        return departures.size() >= 3;
    });
    // Off the depot at once: whatever left before the body is out still flies.
    int64_t exitFrame = -1;
    while (depot()->player) {
        Steer(DepotSpot() + Vec3(0, 0, -6), 0.3f);
        w->Frame(kDt);
        if (!depot()->player) exitFrame = eng::Time::frameCount();
    }
    input.axes = {0, 0};
    const size_t gone = departures.size();
    ASSERT_GE(gone, 3u);
    ASSERT_LT(gone, 9u);
    EXPECT_FALSE(depot()->_sendMoneyUpdateRoutine.IsRunning());
    EXPECT_EQ(depot()->NoteCount(), 9) << "notes on their way are still owed";
    std::vector<Vec3> cells;
    for (auto& m : depot()->moneys) cells.push_back(Cell(m.Get()));
    Frames(120);
    EXPECT_EQ(departures.size(), gone) << "nothing leaves once the player is off";
    EXPECT_GE(exitFrame, departures.back());
    EXPECT_EQ(Cash(), 6 * static_cast<int>(gone)) << "every note that left paid";
    ASSERT_EQ(depot()->moneys.size(), 9 - gone);
    for (size_t i = 0; i < cells.size(); i++) EXPECT_EQ(Cell(depot()->moneys[i].Get()), cells[i]) << "still in its cell";
    EXPECT_EQ(IgloRecord(ReadSaveFile(), "iglo-A")->spawnedMoneyCount, static_cast<int>(9 - gone));

    // Coming back starts the pace over at 0.1 s a note.
    const size_t before = departures.size();
    ASSERT_TRUE(WalkTo(DepotSpot()));
    FramesUntil([&] { return depot()->moneys.empty(); }, 600);
    for (size_t k = before + 1; k < departures.size(); k++) EXPECT_EQ(departures[k] - departures[k - 1], 6);
}

TEST_F(Depot, ANoteDroppedIntoAnEmptiedPileLeavesAtOnceWithThePaceReset) {
    StartWith(12, 0);
    RecordDepartures();
    ASSERT_TRUE(WalkTo(DepotSpot()));
    FramesUntil([&] { return depot()->moneys.empty(); }, 600);
    Frames(10);
    ASSERT_FALSE(depot()->_sendMoneyUpdateRoutine.IsRunning());
    depot()->SpawnMoney();
    EXPECT_TRUE(depot()->moneys.empty()) << "the first drop leaves at once";
    EXPECT_TRUE(depot()->_sendMoneyUpdateRoutine.IsRunning());
    depot()->SpawnMoney();
    const int64_t dropped = eng::Time::frameCount();
    Frames(10);
    ASSERT_TRUE(depot()->moneys.empty());
    EXPECT_EQ(departures.back() - dropped, 6) << "the next 0.1 s later: the pace starts again";
}

TEST_F(Depot, ANoteFliesHalfASecondAfterThePlayerThenPaysOnScreenASecondLater) {
    StartWith(1, 0);
    const size_t taps = haptics->requests.size();
    eng::Ref<Money> note = depot()->moneys.back().Get();
    Steer(DepotSpot());
    int64_t left = -1;
    FramesUntil([&] {
        Steer(DepotSpot());
        if (left < 0 && depot()->moneys.empty()) left = eng::Time::frameCount();
        return left >= 0;
    });
    ASSERT_TRUE(note);
    EXPECT_EQ(haptics->requests.size(), taps + 1);
    EXPECT_EQ(haptics->requests.back().preset, eng::HapticPreset::MediumImpact);
    // The player walks away; the note keeps after it.
    input.axes = {1, 0};
    Vec3 lastSeen{0};
    while (note) {
        lastSeen = note->transform()->position();
        w->Frame(kDt);
    }
    input.axes = {0, 0};
    const int64_t arrived = eng::Time::frameCount();
    EXPECT_NEAR(static_cast<double>(arrived - left), 30, 1) << "0.5 s of flight";
    const Vec3 hands = player()->charRoot->position();
    EXPECT_LT(std::hypot(lastSeen.x - hands.x, lastSeen.z - hands.z), 0.4f) << "it caught up with the moving player";
    auto notes = w->FindObjectsOfType<MoneyUiMovement>();
    ASSERT_EQ(notes.size(), 1u) << "one screen note (the template is hidden)";
    EXPECT_EQ(notes[0]->transform()->parent(), UI_Money::instance->GetPositionOfText());
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(depot()->NoteCount(), 1) << "owed until the screen note pays";
    FramesUntil([&] { return Cash() > 0; }, 120);
    EXPECT_NEAR(static_cast<double>(eng::Time::frameCount() - arrived), 61, 1);
    EXPECT_EQ(Cash(), 6);
    EXPECT_EQ(depot()->NoteCount(), 0);
}

}  // namespace
