// Earnings while away: the time since the last save paid at the island's measured rate (capped at
// two hours), offered in the welcome-back panel and put in the wallet by its collect button; a clock
// that went backwards or a damaged away file pays nothing and loses nothing; a collected sum is in the
// saved wallet and never paid again.
#include <fstream>

#include "engine/Time.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyUiMovement.h"
#include "island/offline/AwayClock.h"
#include "island/offline/AwayRecord.h"
#include "island/offline/WelcomeBack.h"
#include "tests/common/IslandWorld.h"

namespace {

using offline::AwayClock;
using offline::AwayRecord;
namespace fs = std::filesystem;

constexpr int64_t kSavedAt = 1'800'000'000;
constexpr int kStartMoney = 50;
constexpr float kDt = 1.0f / 60.0f;

const char* kScene = R"({"objects": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "WelcomeBack",
   "components": [{"type": "WelcomeBack", "panel": "./Panel", "sumLabel": "./Panel/Sum", "awayLabel": "./Panel/Away",
                   "collectButton": "./Panel/Collect"}],
   "children": [{"name": "Panel", "active": false, "components": [{"type": "RectTransform"}],
                 "children": [{"name": "Sum", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Away", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Collect", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]}]}
]})";

class WelcomeBackTest : public islandtest::IslandWorld {
protected:
    WelcomeBackTest() : IslandWorld({.folder = "ice-offline", .seed = 1, .player = false}) {}
    int64_t now = kSavedAt;

    void SetUp() override {
        IslandWorld::SetUp();
        AwayClock::Set([this] { return now; });
        PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = kStartMoney; });
    }
    void TearDown() override {
        IslandWorld::TearDown();
        AwayClock::Set(nullptr);
    }

    // A run that ended at kSavedAt, having measured `notesPerSecond`.
    void PrepareAway(double notesPerSecond, int64_t pending = 0) {
        AwayRecord r{.savedAt = kSavedAt, .notesPerSecond = notesPerSecond, .rateSeconds = 600, .pending = pending};
        eng::SaveWriter::WriteFile(AwayRecord::FilePath(), r.Encode());
    }
    // The island's start-up as the level manager runs it, then one frame.
    void StartGame() {
        LoadScene(kScene, "welcome-test.json");
        MainSaveLoad::Load();
        wallet()->Init();
        IslandStats::IslandStarted(wallet()->money);
        w->Frame(kDt);
    }
    MoneyManager* wallet() const { return Get<MoneyManager>("Wallet"); }
    WelcomeBack* panel() const { return Get<WelcomeBack>("WelcomeBack"); }
    std::string SumText() const { return Get<eng::Text>("WelcomeBack/Panel/Sum")->text; }
    AwayRecord OnDisk() const {
        eng::SaveWriter::Default().Flush();
        std::ifstream in(AwayRecord::FilePath(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto r = AwayRecord::Decode(bytes);
        EXPECT_TRUE(r.has_value());
        return r.value_or(AwayRecord{});
    }
    // The running game quits (its last writes land).
    void Quit() {
        w.reset();
        eng::SaveWriter::Default().Flush();
    }
    void Tap() { Get<eng::Button>("WelcomeBack/Panel/Collect")->onClick.Invoke(); }
};

TEST_F(WelcomeBackTest, TimeAwayPaysAtTheMeasuredRateUpToTwoHours) {
    constexpr int kNote = MoneyUiMovement::kNoteValue;
    struct Case {
        const char* name;
        int64_t away;
        double rate;
        int64_t coins;
        const char* label;
    } cases[] = {
        {"10 s", 10, 0.5, 5 * kNote, "30"},
        {"1 h", 3600, 0.5, 1800 * kNote, "10,800"},
        {"3 h, paid as 2 h", 3 * 3600, 0.5, 3600 * kNote, "21,600"},
        {"a part note is not paid", 7, 0.25, 1 * kNote, "6"},
        {"nothing earns nothing", 3600, 0, 0, ""},
        {"clock went backwards", -600, 0.5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quit();
        PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = kStartMoney; });
        PrepareAway(c.rate, 0);
        now = kSavedAt + c.away;
        StartGame();
        EXPECT_EQ(panel()->earnedThisRun(), c.coins);
        EXPECT_EQ(panel()->pending(), c.coins);
        EXPECT_EQ(panel()->isOpen(), c.coins > 0);
        EXPECT_EQ(wallet()->money, kStartMoney) << "nothing is paid before the tap";
        // The away file keeps the rate and the sum on offer, and starts counting from now.
        const AwayRecord disk = OnDisk();
        EXPECT_EQ(disk.savedAt, now);
        EXPECT_DOUBLE_EQ(disk.notesPerSecond, c.rate);
        EXPECT_EQ(disk.pending, c.coins);
        if (c.coins > 0) {
            EXPECT_EQ(SumText(), std::string("<sprite index=0> ") + c.label);
            Tap();
            EXPECT_FALSE(panel()->isOpen());
            EXPECT_EQ(wallet()->money, kStartMoney + c.coins);
            EXPECT_EQ(islandtest::ReadSaveFile().currentPlayerMoney, kStartMoney + c.coins);
        }
    }
}

TEST_F(WelcomeBackTest, ACollectedSumIsSavedAndNeverPaidTwice) {
    PrepareAway(1.0);
    now = kSavedAt + 100;
    StartGame();
    const int64_t sum = 100 * MoneyUiMovement::kNoteValue;
    ASSERT_EQ(panel()->pending(), sum);
    Tap();
    Tap();  // a second tap on a closing panel pays nothing more
    EXPECT_EQ(wallet()->money, kStartMoney + sum);
    EXPECT_EQ(OnDisk().pending, 0);

    // A restart at once: the wallet holds the sum, and nothing is on offer again.
    StartGame();
    EXPECT_EQ(wallet()->money, kStartMoney + sum);
    EXPECT_EQ(panel()->pending(), 0);
    EXPECT_FALSE(panel()->isOpen());
}

TEST_F(WelcomeBackTest, ASumNotCollectedWaitsForTheNextStart) {
    PrepareAway(1.0);
    now = kSavedAt + 100;
    StartGame();
    const int64_t first = 100 * MoneyUiMovement::kNoteValue;
    ASSERT_EQ(panel()->pending(), first);
    // Quit without the tap; back 20 s later: the old sum and the new time away.
    Quit();
    now += 20;
    StartGame();
    EXPECT_EQ(panel()->pending(), first + 20 * MoneyUiMovement::kNoteValue);
    EXPECT_EQ(wallet()->money, kStartMoney);
    Tap();
    EXPECT_EQ(wallet()->money, kStartMoney + first + 20 * MoneyUiMovement::kNoteValue);
}

TEST_F(WelcomeBackTest, ABadAwayFilePaysNothingAndIsMovedAside) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "garbage"},
        {"cut short", R"({"savedAt": 1800000000, "notesPer)"},
        {"negative rate", R"({"savedAt": 1800000000, "notesPerSecond": -1, "rateSeconds": 600, "pending": 0})"},
        {"text time", R"({"savedAt": "yesterday", "notesPerSecond": 1, "rateSeconds": 600, "pending": 0})"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quit();
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(AwayRecord::kFileName, 0) == 0) fs::remove(e.path());
        std::ofstream(AwayRecord::FilePath(), std::ios::binary) << c.text;
        now = kSavedAt + 3600;
        StartGame();
        EXPECT_EQ(panel()->pending(), 0);
        EXPECT_FALSE(panel()->isOpen());
        EXPECT_EQ(wallet()->money, kStartMoney);
        // The bad file is kept aside, untouched; a good one stands in its place.
        bool kept = false;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(std::string(AwayRecord::kFileName) + ".damaged-", 0) == 0) {
                std::ifstream in(e.path(), std::ios::binary);
                kept = std::string(std::istreambuf_iterator<char>(in), {}) == c.text;
            }
        EXPECT_TRUE(kept);
        EXPECT_EQ(OnDisk().savedAt, now);
    }
}

TEST_F(WelcomeBackTest, AFolderInPlaceOfTheFilePaysNothing) {
    fs::create_directory(AwayRecord::FilePath());
    now = kSavedAt + 3600;
    StartGame();
    EXPECT_EQ(panel()->pending(), 0);
    EXPECT_EQ(wallet()->money, kStartMoney);
}

TEST_F(WelcomeBackTest, TheAwayFileIsWrittenEveryFiveSecondsOfPlayWithoutDrift) {
    StartGame();  // writes the file once it opens
    // The clock reads the frame's number, so the file says which frame wrote it last. At 0.03 s
    // frames a write is due two thirds into a frame; restarting the wait at zero lost the rest of
    // that frame every time, so the twelfth write came at frame 2004 instead of 2000 (60 s).
    for (int frame = 1; frame <= 2000; frame++) {
        now = kSavedAt + frame;
        w->Frame(0.03f);
    }
    EXPECT_EQ(OnDisk().savedAt, kSavedAt + 2000);
}

TEST_F(WelcomeBackTest, TheRateIsMeasuredFromNotesDroppedInPlayAndPaidOnComingBack) {
    now = kSavedAt;
    StartGame();  // no away file: a first start pays nothing
    ASSERT_EQ(panel()->pending(), 0);
    // 100 s of play with a note every 2 s.
    for (int frame = 1; frame <= 6000; frame++) {
        if (frame % 120 == 0) IslandStats::NoteDropped();
        w->Frame(kDt);
    }
    EXPECT_NEAR(panel()->NotesPerSecond(), 0.5, 0.01);
    // The window hidden for ten minutes, then back.
    now += 600;
    eng::Application::resumes++;
    w->Frame(kDt);
    EXPECT_TRUE(panel()->isOpen());
    const int64_t sum = 300 * MoneyUiMovement::kNoteValue;
    EXPECT_EQ(panel()->pending(), sum);
    Tap();
    EXPECT_EQ(wallet()->money, kStartMoney + sum);
    // The measured rate carries over to the next run.
    EXPECT_NEAR(OnDisk().notesPerSecond, 0.5, 0.01);
    // A frame that only took long (no resume) pays nothing.
    now += 600;
    w->Frame(kDt);
    EXPECT_EQ(panel()->pending(), 0);
}

}  // namespace
