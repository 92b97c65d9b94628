// The totals of an island save: worked out from a record, listed on stderr for every completed write
// with --check, read back from a line, and read from a data folder as a restarted game would.
#include "tests/check/IslandPlay.h"

using namespace check;

namespace {

using Rec = MainSaveLoad;

// Sets only these three fields; the building lists stay unset until a test emplaces them.
Rec Record(int money, int stack, int speed) {
    Rec r;
    r.currentPlayerMoney = money;
    r.stackUpgradeLevel = stack;
    r.speedUpgradeLevel = speed;
    return r;
}

TEST(Totals, AreWorkedOutFromEveryListOfTheRecord) {
    // Has none of the building lists, so the totals must also work out when every list is missing.
    Rec fresh;
    Rec mixed = Record(500, 3, 2);
    // Each list is optional and has to be created before anything can be added.
    mixed.igloReferences.emplace();
    mixed.igloReferences->Add({"iglo-1", 0, 2, 5, 1, E_IgloStates::InService});
    // The number after the name is what is still owed: 0 here counts as bought, as does -4 for
    // mine-2, while iglo-2 at 60 and dock-1 at 350 do not.
    mixed.igloReferences->Add({"iglo-2", 60, 0, 0, 0, E_IgloStates::UnBuildable});
    mixed.iceMineReferences.emplace();
    mixed.iceMineReferences->Add({"mine-1", 0, 7, 3, 90, 2, 40});
    mixed.iceMineReferences->Add({"mine-2", -4, 0, 1, 0, 1, 0});  // paid past its price
    mixed.penguinRockReferences.emplace();
    mixed.penguinRockReferences->Add({"rock-1", 0, 4, E_BuildingStates::InService});
    mixed.iceDockReferences.emplace();
    mixed.iceDockReferences->Add({"dock-1", 350, 3, E_IceDockStates::UnBuildable});
    struct Case {
        const char* name;
        // A reference, so the records must outlive the table; both are locals declared above it.
        const Rec& record;
        IslandTotals want;
    } cases[] = {
        {"fresh", fresh, {26, 0, 0, 0, 0, ""}},
        // notes 5 + 4 + 3; bought iglo-1, mine-1, mine-2, rock-1; levels 2 + 1 + (2 + 1) + 2; cubes 1 + 7
        {"mixed", mixed, {500, 12, 4, 8, 8, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IslandTotals t = IslandTotals::Of(c.record);
        EXPECT_EQ(t.Line(), c.want.Line());
    }
}

TEST(Totals, ALineReadsBackWholeAndNeverWhenCutShort) {
    // Five different numbers, so two fields swapped in writing or reading cannot go unnoticed.
    IslandTotals t{123, 4, 7, 9, 11, std::string(64, 'a')};
    t.sha256[3] = '7';
    const std::string line = t.Line();
    EXPECT_EQ(line, "check: saved money=123 notes=4 purchases=7 levels=9 cubes=11 sha256=" + t.sha256);
    // The line must be found bare, with a newline, and behind a prefix with a Windows line ending.
    for (const std::string& text : {line, line + "\n", "[writer] " + line + "\r\n"}) {
        const auto back = IslandTotals::Parse(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, t);
        // Compared separately, so the test does not depend on whether == takes the hash into
        // account.
        EXPECT_EQ(back->sha256, t.sha256);
    }
    // A kill can cut a line anywhere: no piece of one passes for a whole line.
    for (size_t n = 0; n < line.size(); n++) EXPECT_FALSE(IslandTotals::Parse(line.substr(0, n))) << line.substr(0, n);
    // A value that is no number, and two fields out of order. Both get a complete hash, so the
    // refusal must come from the part before it.
    for (const char* bad : {"check: saved money=1 notes=x purchases=0 levels=0 cubes=0 sha256=",
                            "check: saved notes=1 money=1 purchases=0 levels=0 cubes=0 sha256="}) {
        const std::string text = bad + t.sha256;
        EXPECT_FALSE(IslandTotals::Parse(text)) << text;
    }
}

// ---- a data folder, read as a restart reads it ----

class Folder : public ::testing::Test {
protected:
    std::filesystem::path dir = income::MakeTempFolder();
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path Main() const { return dir / MainSaveLoad::kFileName; }
    std::filesystem::path Backup() const { return eng::SaveWriter::BackupPath(Main()); }
    static void Put(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // File names with their full bytes, so comparing two snapshots shows a file added, removed,
    // renamed or changed.
    std::map<std::string, std::vector<uint8_t>> Files() const {
        std::map<std::string, std::vector<uint8_t>> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
        }
        return out;
    }
};

TEST_F(Folder, ReadTotalsTakesTheFileElseItsBackupElseAFreshRecordAndTouchesNothing) {
    const std::vector<uint8_t> good = Record(100, 2, 1).Encode(), older = Record(40, 1, 1).Encode();
    const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    // A well-formed record whose version is one too high: it must be refused for its version, not
    // for damage.
    Rec newer = Record(900, 1, 1);
    newer.setSaveVersion(MainSaveLoad::kSaveVersion + 1);
    const std::vector<uint8_t> fromNewer = newer.Encode();
    struct Case {
        const char* name;
        // Null means the file is not written at all, which differs from a damaged one: a missing
        // file falls back without a problem reported.
        const std::vector<uint8_t>* main;
        const std::vector<uint8_t>* backup;
        eng::SaveSource source;
        int64_t money;
        bool problems;
    } cases[] = {
        {"good file", &good, &older, eng::SaveSource::Main, 100, false},
        {"damaged file", &damaged, &older, eng::SaveSource::Backup, 40, true},
        {"no file", nullptr, &older, eng::SaveSource::Backup, 40, false},
        {"file from a newer build", &fromNewer, nullptr, eng::SaveSource::Fresh, 26, true},
        {"both damaged", &damaged, &damaged, eng::SaveSource::Fresh, 26, true},
        {"empty folder", nullptr, nullptr, eng::SaveSource::Fresh, 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without emptying the folder, the "no file" case would still find the damaged file of an
        // earlier case.
        for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
        if (c.main) Put(Main(), *c.main);
        if (c.backup) Put(Backup(), *c.backup);
        const auto before = Files();
        const SavedTotals read = ReadTotals(dir);
        EXPECT_EQ(read.source, c.source);
        EXPECT_EQ(read.totals.money, c.money);
        EXPECT_EQ(read.problems.empty(), !c.problems) << read.problems;
        EXPECT_EQ(Files(), before) << "nothing moved aside, nothing written";
        // The hash is of the file's bytes as they lie on disk, so it can be worked out here from
        // what was put there.
        if (c.source == eng::SaveSource::Main) {
            EXPECT_EQ(read.totals.sha256, eng::Sha256Hex(*c.main));
        }
    }
}

// ---- the listing of a --check run ----

class Listing : public IslandPlay {
protected:
    // Each save waits for the disk: a busy writer would fold a burst of saves into one write, and
    // how many lines the run lists would depend on the machine.
    void SetUp() override {
        // Set before the base SetUp so that any save made there waits too.
        eng::SaveWriter::SetWaitForWrites(true);
        IslandPlay::SetUp();
    }
    void TearDown() override {
        // Flushed while the listing hook is still set, then the hook is cleared. Both settings
        // belong to the writer and not to this fixture, so left on they would reach later tests.
        eng::SaveWriter::Default().Flush();
        eng::SaveWriter::SetAfterWrite({});
        IslandPlay::TearDown();
        eng::SaveWriter::SetWaitForWrites(false);
    }
    // Adds to the caller's count without resetting it, so the caller starts it at zero. Only lines
    // that begin with the marker are considered; other output on stderr is skipped.
    static std::vector<IslandTotals> Lines(const std::string& err, int& unreadable) {
        std::vector<IslandTotals> out;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("check: saved", 0) != 0) continue;
            if (auto t = IslandTotals::Parse(line))
                out.push_back(*t);
            else
                unreadable++;
        }
        return out;
    }
};

TEST_F(Listing, EveryCompletedSaveIsListedWithWhatTheFileHoldsAndARestartRestoresTheLast) {
    Launch();
    IslandCheck::ListSaves();
    ::testing::internal::CaptureStderr();
    // Held back and asserted only after the capture has ended, so a broken rule does not leave
    // stderr captured.
    const std::string broken = Play(100);
    // Lets the last write finish, and list itself, before the captured text is taken.
    eng::SaveWriter::Default().Flush();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(broken, "");
    int unreadable = 0;
    const std::vector<IslandTotals> lines = Lines(err, unreadable);
    EXPECT_EQ(unreadable, 0) << err.substr(0, 2000);
    ASSERT_GE(lines.size(), 10u) << "a save at each payment and each note";
    // Two neighbouring lines with one hash would mean the same bytes were written and listed
    // twice.
    for (size_t i = 1; i < lines.size(); i++) EXPECT_NE(lines[i].sha256, lines[i - 1].sha256) << "one line per change";
    // The purchases came one after another, none ever undone on disk.
    for (size_t i = 1; i < lines.size(); i++) EXPECT_GE(lines[i].purchases, lines[i - 1].purchases);
    // The folder started empty, so everything bought on disk was bought in this run and the two
    // counts must agree.
    EXPECT_EQ(lines.back().purchases, static_cast<int64_t>(Stats().purchases().size()));

    const SavedTotals onDisk = ReadTotals(dir);
    EXPECT_EQ(onDisk.source, eng::SaveSource::Main);
    EXPECT_EQ(onDisk.totals, lines.back());
    EXPECT_EQ(onDisk.totals.sha256, lines.back().sha256);
    // The wallet as it stands now, so a change of money that never reached the disk shows here.
    EXPECT_EQ(onDisk.totals.money, Cash());

    // Takes the hook off first, so saves made by the restart are not listed.
    eng::SaveWriter::SetAfterWrite({});
    Launch();
    EXPECT_EQ(IslandTotals::Of(*MainSaveLoad::instance), lines.back()) << "the restart restores the last save listed";
}

}  // namespace
