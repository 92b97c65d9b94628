// Loading the saves: the fresh record, damaged files kept aside, the backup, repaired values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <regex>

#include "tests/save/SaveFixture.h"

using Iglo = MainSaveLoad::IgloReferences;

namespace {

// Builds a played record that differs from a default one in money, stack level, one igloo and one
// mine, so a test can tell it from the fresh record. Since `money` is the sole input, two calls
// with the same amount compare equal and encode alike, which lets tests rebuild an expected value
// instead of keeping a copy.
MainSaveLoad Progress(int32_t money) {
    MainSaveLoad m;
    m.currentPlayerMoney = money;
    m.stackUpgradeLevel = 4;
    // emplace() puts an empty list into the member and returns it, so Add has something to work
    // on.
    m.igloReferences.emplace().Add(Iglo("Iglo_A", 0, 1, 3, 0, E_IgloStates::InService));
    m.iceMineReferences.emplace().Add(MainSaveLoad::IceMineReferences("Mine_A", 0, 5, 2, 1, 2, 1));
    return m;
}

struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
};

// Each entry is damaged in a different way, and `why` is a fragment that the loader's message on
// stderr must contain, so the tests check the reason given as well as the refusal. The entries are
// complete file contents, ready for WriteBytes.
std::vector<Damage> DamagedIslandFiles() {
    const auto good = Progress(900).Encode();
    MainSaveLoad newer = Progress(900);
    // The stream stays well formed. Its version, one above the highest this build reads, is the
    // sole ground for refusing it, as the message with 2 and 1 spells out.
    newer.setSaveVersion(2);
    // An empty file is damage, unlike a missing one: it has to be reported and kept aside, whereas
    // a missing file without a backup gives the fresh record in silence.
    return {
        {"truncated", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}, "runs past the end"},
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'}, "not an NRBF stream"},
        {"empty", {}, "stream ends inside the header"},
        {"wrong root class", SaveLoadSystem().Encode(), "unexpected class 'SaveLoadSystem'"},
        {"missing members", golden::SevenMemberRoot(), "has 7 members, expected 8"},
        {"newer build", newer.Encode(), "written by a newer build: save version 2, this build reads up to 1"},
    };
}

// Sets or clears the immutable attribute of a folder; O_DIRECTORY makes the open fail on anything
// else. The result is false when the open or either ioctl fails, for instance on a file system
// without such flags or for a process lacking the privilege, and the caller then skips its test.
bool SetImmutable(const std::filesystem::path& p, bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first because the set call replaces the whole word; changing one
    // bit of what was read keeps the folder's other attributes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Counts occurrences, overlapping ones included, because the search resumes one character after
// each hit: "aa" is found twice in "aaa". The loop ends even for an empty `what`, which gives the
// text's length plus one.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class IslandLoad : public SaveFolder {
protected:
    // Loads with stderr captured and the writer flushed; returns what was said.
    std::string LoadQuietly() {
        // The flush lies inside the captured stretch, so what the writer prints counts as said and
        // the files on disk can be compared as soon as this returns. It is an EXPECT because
        // gtest's ASSERT macros need a function returning void.
        testing::internal::CaptureStderr();
        MainSaveLoad::Load();
        EXPECT_TRUE(eng::SaveWriter::Default().Flush());
        return testing::internal::GetCapturedStderr();
    }
    // Demands exactly one file kept aside for `base`, named with eight digits, T, six digits and Z
    // and no counter after them, holding the original bytes. The prefix runs up to ".damaged-", so
    // a search for the save does not pick up its backup, whose name has ".bak" before that point.
    // The ASSERT also guards aside[0], but it leaves just this helper and not the calling test.
    void ExpectAside(const std::vector<uint8_t>& original, const char* base = "MainSaveLoad.dat") {
        const auto aside = Named(std::string(base) + ".damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(std::regex_match(aside[0], std::regex(std::string(base) + R"(\.damaged-\d{8}T\d{6}Z)"))) << aside[0];
        EXPECT_EQ(ReadBytes(dir / aside[0]), original);
    }
};

}  // namespace

// With neither file nor backup there is nothing to report. The default record becomes the instance
// and is on disk after the flush, and no backup appears because no earlier file was replaced.
TEST_F(IslandLoad, MissingFileCreatesTheFreshRecordAtOnce) {
    EXPECT_EQ(LoadQuietly(), "");
    ASSERT_TRUE(MainSaveLoad::instance);
    EXPECT_EQ(*MainSaveLoad::instance, MainSaveLoad());
    EXPECT_EQ(ReadBytes(main()), MainSaveLoad().Encode());
    EXPECT_EQ(Named("MainSaveLoad"), std::vector<std::string>{"MainSaveLoad.dat"});
}

// Follows three generations: after the save of 510 the backup holds 500, and after the save of 520
// it holds 510, while 500 is gone.
TEST_F(IslandLoad, ReadsTheFileAndSavesKeepOneBackupGeneration) {
    const auto first = Progress(500).Encode();
    WriteBytes(main(), first);
    EXPECT_EQ(LoadQuietly(), "");
    EXPECT_EQ(*MainSaveLoad::instance, Progress(500));
    EXPECT_EQ(ReadBytes(main()), first);  // a good file is not rewritten by loading

    MainSaveLoad::instance->currentPlayerMoney = 510;
    MainSaveLoad::Save();
    // Without a flush between the saves the writer could merge them, 510 might not reach the disk,
    // and the backup checked below would still be 500.
    ASSERT_TRUE(eng::SaveWriter::Default().Flush());
    EXPECT_EQ(ReadBytes(main()), Progress(510).Encode());
    EXPECT_EQ(ReadBytes(dir / "MainSaveLoad.dat.bak"), first);

    MainSaveLoad::instance->currentPlayerMoney = 520;
    MainSaveLoad::Save();
    ASSERT_TRUE(eng::SaveWriter::Default().Flush());
    EXPECT_EQ(ReadBytes(main()), Progress(520).Encode());
    EXPECT_EQ(ReadBytes(dir / "MainSaveLoad.dat.bak"), Progress(510).Encode());
    EXPECT_EQ(Named("MainSaveLoad"), (std::vector<std::string>{"MainSaveLoad.dat", "MainSaveLoad.dat.bak"}));
}

// Builds what overwriting a longer save in place would leave: a complete fresh record followed by
// the longer one's bytes from that offset on. The iterator sum needs `longer` to be at least as
// long, which the added igloo and mine provide.
TEST_F(IslandLoad, OldTailAfterTheEndRecordIsIgnored) {
    auto bytes = MainSaveLoad().Encode();
    const auto longer = Progress(77).Encode();
    bytes.insert(bytes.end(), longer.begin() + static_cast<std::ptrdiff_t>(bytes.size()), longer.end());
    WriteBytes(main(), bytes);
    EXPECT_EQ(LoadQuietly(), "");
    EXPECT_EQ(*MainSaveLoad::instance, MainSaveLoad());
}

TEST_F(IslandLoad, DamagedFileIsKeptAsideAndTheFreshRecordSaved) {
    for (const auto& d : DamagedIslandFiles()) {
        SCOPED_TRACE(d.name);
        // gtest runs SetUp and TearDown once per test, not per loop pass. Calling them by hand in
        // this order gives each kind of damage a new folder and null instances, and keeps the
        // calls paired with gtest's own.
        TearDown();
        SetUp();
        WriteBytes(main(), d.bytes);
        const std::string said = LoadQuietly();
        // One message per damaged file: a second would mean that it was read or reported twice in
        // one load.
        EXPECT_EQ(Count(said, "cannot be read"), 1u) << said;
        EXPECT_NE(said.find(d.why), std::string::npos) << said;
        EXPECT_NE(said.find("starting with fresh values"), std::string::npos) << said;
        EXPECT_EQ(*MainSaveLoad::instance, MainSaveLoad());
        ExpectAside(d.bytes);
        EXPECT_EQ(ReadBytes(main()), MainSaveLoad().Encode());
    }
}

// Same damage as in the test before, now with a usable backup. Its 321 must win over fresh values,
// and its bytes must also return to the main file, so the next load finds a good save.
TEST_F(IslandLoad, DamagedFileFallsBackToTheBackup) {
    for (const auto& d : DamagedIslandFiles()) {
        SCOPED_TRACE(d.name);
        TearDown();
        SetUp();
        const auto backup = Progress(321).Encode();
        WriteBytes(main(), d.bytes);
        WriteBytes(dir / "MainSaveLoad.dat.bak", backup);
        const std::string said = LoadQuietly();
        EXPECT_EQ(Count(said, "cannot be read"), 1u) << said;
        EXPECT_NE(said.find("going on with the backup MainSaveLoad.dat.bak"), std::string::npos) << said;
        EXPECT_EQ(*MainSaveLoad::instance, Progress(321));
        ExpectAside(d.bytes);
        EXPECT_EQ(ReadBytes(main()), backup);
        // The backup has to survive the recovery. Had the damaged file been rotated into its
        // place, the one good copy would be lost.
        EXPECT_EQ(ReadBytes(dir / "MainSaveLoad.dat.bak"), backup);
    }
}

// With both places unreadable the fresh record is the last resort. Each junk file is kept under a
// name made from its own, so the two can be told apart by content.
TEST_F(IslandLoad, DamagedFileAndDamagedBackupAreBothKept) {
    const std::vector<uint8_t> junk1 = {1, 2, 3}, junk2 = {0, 1, 0, 0};
    WriteBytes(main(), junk1);
    WriteBytes(dir / "MainSaveLoad.dat.bak", junk2);
    const std::string said = LoadQuietly();
    EXPECT_EQ(Count(said, "cannot be read"), 2u) << said;
    EXPECT_EQ(*MainSaveLoad::instance, MainSaveLoad());
    ExpectAside(junk1);
    ExpectAside(junk2, "MainSaveLoad.dat.bak");
    EXPECT_EQ(ReadBytes(main()), MainSaveLoad().Encode());
    // The damaged save was moved away before the fresh one was written, so there was no previous
    // file to turn into a backup.
    EXPECT_FALSE(std::filesystem::exists(dir / "MainSaveLoad.dat.bak"));
}

// A good main file is loaded as usual, yet the backup is examined too. The next save would put the
// current file in the backup's place and so destroy the damaged bytes; moving them aside during
// the load keeps them.
TEST_F(IslandLoad, DamagedBackupIsKeptAsideBeforeASaveCouldReplaceIt) {
    const std::vector<uint8_t> junk = {0xFF, 0xFE};
    WriteBytes(main(), Progress(5).Encode());
    WriteBytes(dir / "MainSaveLoad.dat.bak", junk);
    const std::string said = LoadQuietly();
    EXPECT_EQ(Count(said, "cannot be read"), 1u) << said;
    EXPECT_EQ(*MainSaveLoad::instance, Progress(5));
    ExpectAside(junk, "MainSaveLoad.dat.bak");
}

TEST_F(IslandLoad, MissingFileBesideABackupRestoresTheBackupAndSaysSo) {
    const auto backup = Progress(42).Encode();
    WriteBytes(dir / "MainSaveLoad.dat.bak", backup);
    // The whole text is compared, so any additional message fails the test as well.
    EXPECT_EQ(LoadQuietly(), "MainSaveLoad.dat is missing; going on with the backup MainSaveLoad.dat.bak\n");
    EXPECT_EQ(*MainSaveLoad::instance, Progress(42));
    EXPECT_EQ(ReadBytes(main()), backup);
    EXPECT_EQ(ReadBytes(dir / "MainSaveLoad.dat.bak"), backup);
    // The next save keeps the restored state as its backup; nothing starts over.
    MainSaveLoad::instance->currentPlayerMoney = 43;
    MainSaveLoad::Save();
    ASSERT_TRUE(eng::SaveWriter::Default().Flush());
    // The load had already put 42 back as the main file, so saving 43 rotates those same bytes
    // into the backup.
    EXPECT_EQ(ReadBytes(dir / "MainSaveLoad.dat.bak"), backup);
    EXPECT_EQ(LoadQuietly(), "");
    EXPECT_EQ(MainSaveLoad::instance->currentPlayerMoney, 43);
}

TEST_F(IslandLoad, ImpossibleValuesAreRepairedAndSaid) {
    // Two separate faults, a negative amount and a state number outside the enum, show that one
    // load repairs both and lists them on one line. The stream itself is readable, so nothing is
    // moved aside or replaced by fresh values.
    MainSaveLoad bad = Progress(-40);
    (*bad.igloReferences)[0].state = static_cast<E_IgloStates>(12);
    const auto bytes = bad.Encode();
    WriteBytes(main(), bytes);
    const std::string said = LoadQuietly();
    EXPECT_EQ(said,
              "MainSaveLoad.dat: impossible values repaired: currentPlayerMoney -40 -> 0; "
              "igloReferences[0].state 12 -> 2\n");
    // State 12 becomes 2, which is InService here, since the repaired record equals Progress(0);
    // money goes from -40 to 0.
    MainSaveLoad expected = Progress(0);
    EXPECT_EQ(*MainSaveLoad::instance, expected);
    // The repair is made in memory. Loading leaves the file's bytes as they were until something
    // is saved.
    EXPECT_EQ(ReadBytes(main()), bytes);
}

TEST_F(IslandLoad, UnreadableFileThatCannotBeMovedIsNeverWritten) {
    const std::vector<uint8_t> junk = {9, 9, 9};
    WriteBytes(main(), junk);
    // A folder nothing may be renamed in: read-only for a user, immutable for root.
    const bool root = geteuid() == 0;
    // Permission bits do not stop root, so root needs the immutable flag. If it cannot be set the
    // test is skipped here, before the folder has been changed.
    if (root ? !SetImmutable(dir, true) : false) GTEST_SKIP() << "cannot make the folder immutable here";
    // Read and execute let the loader list the folder and open the file but not rename or create
    // entries. The file itself stays writable, so a writer that wrote in place would still destroy
    // the junk.
    if (!root) std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // LoadQuietly is not used here because the save after the load has to fall within the captured
    // stretch too.
    testing::internal::CaptureStderr();
    MainSaveLoad::Load();
    MainSaveLoad::instance->currentPlayerMoney = 1;
    MainSaveLoad::Save();
    eng::SaveWriter::Default().Flush();
    const std::string said = testing::internal::GetCapturedStderr();
    // The folder is opened up again before any check, so that TearDown can delete it even when an
    // assertion ends the test early.
    if (root) SetImmutable(dir, false);
    else std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_NE(said.find("MainSaveLoad.dat cannot be read"), std::string::npos) << said;
    EXPECT_NE(said.find("nor moved aside"), std::string::npos) << said;
    // Play goes on in memory: the fresh record with the later change of money, although nothing
    // may be saved.
    EXPECT_EQ(*MainSaveLoad::instance, [] { MainSaveLoad m; m.currentPlayerMoney = 1; return m; }());
    // Refused for the rest of the run, even once the folder would allow it.
    MainSaveLoad::Save();
    ASSERT_TRUE(eng::SaveWriter::Default().Flush());
    EXPECT_EQ(ReadBytes(main()), junk);
    EXPECT_EQ(Named("MainSaveLoad"), std::vector<std::string>{"MainSaveLoad.dat"});
}

// ---- the score file ---------------------------------------------------------------------------

class ScoreLoad : public SaveFolder {};

// The score file follows the same rule as the island save: silence, a default record as the
// instance, and its encoding on disk once the writer is flushed.
TEST_F(ScoreLoad, MissingFileCreatesSevenZerosAtOnce) {
    testing::internal::CaptureStderr();
    SaveLoadSystem::Load();
    ASSERT_TRUE(eng::SaveWriter::Default().Flush());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(*SaveLoadSystem::instance, SaveLoadSystem());
    EXPECT_EQ(ReadBytes(score()), SaveLoadSystem().Encode());
}

TEST_F(ScoreLoad, DamagedFileIsKeptAsideAndTheBackupUsed) {
    SaveLoadSystem progress;
    progress.LevelIndex = 6;
    progress.TotalScore = 4400;
    // A readable stream of the wrong class, so the refusal comes from the check of the root class
    // and not from a broken layout.
    const std::vector<uint8_t> junk = MainSaveLoad().Encode();  // the other kind of save
    WriteBytes(score(), junk);
    WriteBytes(dir / "QuarnCore.dat.bak", progress.Encode());
    testing::internal::CaptureStderr();
    SaveLoadSystem::Load();
    ASSERT_TRUE(eng::SaveWriter::Default().Flush());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("QuarnCore.dat cannot be read (byte "), std::string::npos) << said;
    EXPECT_NE(said.find("unexpected class 'MainSaveLoad'"), std::string::npos) << said;
    EXPECT_EQ(*SaveLoadSystem::instance, progress);
    EXPECT_EQ(ReadBytes(score()), progress.Encode());
    const auto aside = Named("QuarnCore.dat.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(dir / aside[0]), junk);
}

// A readable score file with a level of -2 is repaired to 0 and reported in the same form as the
// island save, naming the file, the field and both values.
TEST_F(ScoreLoad, ImpossibleValuesAreRepaired) {
    SaveLoadSystem bad;
    bad.LevelIndex = -2;
    WriteBytes(score(), bad.Encode());
    testing::internal::CaptureStderr();
    SaveLoadSystem::Load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QuarnCore.dat: impossible values repaired: LevelIndex -2 -> 0\n");
    EXPECT_EQ(SaveLoadSystem::instance->LevelIndex, 0);
}
