// The crash-safe writer, the hash it logs and the data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <regex>
#include <thread>

#include "tests/save/SaveFixture.h"

namespace {

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on, with byte 37 wrapping from 262 to 6. As 7
// is odd, 256 bytes pass before the run repeats, so bytes hashed from a wrong offset within a
// block change the digest.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// Takes the characters without a terminating zero, so sizes and hashes are those of the visible
// text.
std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

class Writer : public SaveFolder {};

}  // namespace

// SHA-256 works on 64-byte blocks and appends one marker byte and eight length bytes. So 55 bytes
// just fit one block (55 + 9 = 64) and 56 need a second; 119 fit two (119 + 9 = 128) and 120 need
// a third. 63, 64 and 65 surround the block size itself, and the million bytes run through many
// blocks.
TEST(Sha256, MatchesKnownDigestsAcrossBlockBoundaries) {
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Text("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Pattern(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {Pattern(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {Pattern(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {Pattern(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {Pattern(65), "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
        {Pattern(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {Pattern(120), "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
        {std::vector<uint8_t>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [bytes, digest] : cases) EXPECT_EQ(eng::Sha256Hex(bytes), digest) << bytes.size() << " bytes";
}

// The first write has nothing to preserve and makes no backup. Each later one moves the content it
// replaces into the backup, so "one" is gone after the third.
TEST_F(Writer, ReplacesTheFileAndKeepsThePreviousAsBackup) {
    const auto file = dir / "x.dat";
    eng::SaveWriter::WriteFile(file, Text("one"));
    EXPECT_EQ(ReadBytes(file), Text("one"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.dat.bak"));
    // A longer file first, so an in-place write would leave a tail.
    eng::SaveWriter::WriteFile(file, Text("two-two-two"));
    // Written in place over "two-two-two", the five letters would leave "threewo-two".
    eng::SaveWriter::WriteFile(file, Text("three"));
    EXPECT_EQ(ReadBytes(file), Text("three"));
    EXPECT_EQ(ReadBytes(dir / "x.dat.bak"), Text("two-two-two"));
    // The complete list also shows that no temporary file is left behind.
    EXPECT_EQ(Named("x.dat"), (std::vector<std::string>{"x.dat", "x.dat.bak"}));
}

// Submits may be merged, but per file: the newest state of each must land. Two files take turns so
// that a writer with just one pending slot would lose one of them.
TEST_F(Writer, ABurstCostsFewWritesAndTheLastStateWins) {
    const auto a = dir / "a.dat", b = dir / "b.dat";
    constexpr int kSubmits = 1000;
    {
        eng::SaveWriter writer;
        for (int i = 0; i < kSubmits; ++i) {
            writer.Submit(a, Text("a" + std::to_string(i)));
            writer.Submit(b, Text("b" + std::to_string(i)));
        }
        ASSERT_TRUE(writer.Flush());
        // Each write syncs to disk while the submits take microseconds: a writer that wrote every
        // state would finish all 2000.
        EXPECT_LT(writer.completedWrites(), uint64_t(kSubmits));
        // Both files end with their last state on disk, which takes at least one write each.
        EXPECT_GE(writer.completedWrites(), 2u);
        EXPECT_EQ(ReadBytes(a), Text("a" + std::to_string(kSubmits - 1)));
        EXPECT_EQ(ReadBytes(b), Text("b" + std::to_string(kSubmits - 1)));
        // No flush follows, so this state depends on the destructor alone.
        writer.Submit(a, Text("last"));
    }  // the destructor writes what is pending
    EXPECT_EQ(ReadBytes(a), Text("last"));
}

// Checks the log line of both routes, the queued Submit and the direct WriteFile. It holds the
// file's name without its folder and the digest of exactly the bytes written.
TEST_F(Writer, LogsEachCompletedWriteWithTheHashOfItsBytes) {
    const auto bytes = MainSaveLoad().Encode();
    // The switch is static and so shared by every writer. It must be off again before the test
    // ends, or other tests that compare stderr would see these lines.
    eng::SaveWriter::SetLogWrites(true);
    testing::internal::CaptureStderr();
    {
        eng::SaveWriter writer;
        writer.Submit(dir / "MainSaveLoad.dat", bytes);
        writer.Flush();
    }
    eng::SaveWriter::WriteFile(dir / "QuarnCore.dat", Text("q"));
    eng::SaveWriter::SetLogWrites(false);
    // Made with logging off, so the exact comparison below also shows that this write prints
    // nothing.
    eng::SaveWriter::WriteFile(dir / "QuarnCore.dat", Text("r"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "saved MainSaveLoad.dat " + eng::Sha256Hex(bytes) + "\nsaved QuarnCore.dat " + eng::Sha256Hex(Text("q")) +
                  "\n");
}

// The target's folder does not exist, so no temporary file can be created there. Flush has to
// return false instead of waiting for a success, and the bytes stay queued for a later attempt.
TEST_F(Writer, AFailedWriteIsReportedOnceAndFlushDoesNotHang) {
    const auto file = dir / "missing-folder" / "x.dat";
    testing::internal::CaptureStderr();
    // Declared outside the block because the writer must be destroyed before the capture ends;
    // anything its destructor printed would then count too.
    bool flushed;
    {
        eng::SaveWriter writer;
        writer.Submit(file, Text("1"));
        flushed = writer.Flush();
        // Replaces the kept "1" and fails for the same reason, which must not be reported a second
        // time.
        writer.Submit(file, Text("2"));
        writer.Flush();
        EXPECT_EQ(writer.completedWrites(), 0u);
        // Once the folder exists the kept bytes are written.
        std::filesystem::create_directory(dir / "missing-folder");
        // Flush itself tries the kept bytes again; no new Submit is needed.
        EXPECT_TRUE(writer.Flush());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(flushed);
    EXPECT_EQ(said.find("could not save x.dat (cannot create "), 0u) << said;
    // The first report starts at position 0, so a search from 1 finds just a second one.
    EXPECT_EQ(said.find("could not save", 1), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(file), Text("2"));
}

// Names carry a time with a resolution of one second, and three moves in a row will usually share
// it. The optional counter at the end keeps them apart; without it a later rename could replace an
// earlier damaged file.
TEST_F(Writer, MovesAsideUnderDistinctNames) {
    const auto file = dir / "y.dat";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // The file is made anew on each pass because the move takes it away.
        WriteBytes(file, Text(std::to_string(i)));
        names.push_back(eng::SaveWriter::MoveAside(file).filename().string());
    }
    for (const auto& n : names) EXPECT_TRUE(std::regex_match(n, std::regex(R"(y\.dat\.damaged-\d{8}T\d{6}Z(-\d+)?)"))) << n;
    EXPECT_EQ(Named("y.dat.damaged-").size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(file));
    // Content is checked through the returned path, so the name reported has to be the one really
    // used.
    EXPECT_EQ(ReadBytes(dir / names[2]), Text("2"));
}

TEST_F(Writer, DataFolderFollowsTheOverrideThenXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv and unsetenv may invalidate what getenv returned. The old pointers
    // serve later just to tell an unset variable from an empty one.
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        std::string xdg;  // empty: unset
        std::filesystem::path home;
        std::filesystem::path expected;
    };
    // In order: an absolute XDG path wins, a relative one is ignored in favour of HOME, and an
    // unset one falls back to HOME as well.
    const std::vector<Case> cases = {
        {(dir / "xdg").string(), dir / "home", dir / "xdg" / "ice-island"},
        {"relative/xdg", dir / "home", dir / "home" / ".local" / "share" / "ice-island"},
        {"", dir / "home2", dir / "home2" / ".local" / "share" / "ice-island"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg);
        if (c.xdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        setenv("HOME", c.home.c_str(), 1);
        // SetUp had set the override to `dir`, and an override goes before both variables.
        eng::DataFolder::SetOverride({});
        EXPECT_EQ(eng::DataFolder::Path(), c.expected);
        // Asking for the path also creates the folder with its missing parents; none of them
        // existed before.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    eng::DataFolder::SetOverride(dir / "given" / "deeper");
    EXPECT_EQ(eng::DataFolder::Path(), dir / "given" / "deeper");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "given" / "deeper"));
    // The environment belongs to the whole test process, so both variables are put back, or unset
    // if they were unset before.
    if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

// ---- reading with recovery, and what may stand in a save's place -------------------------------

namespace {

enum class Kind { Missing, Good, Damaged, Fifo, Folder, DanglingLink };

// There is no default case, so compilers that check switches over enums can point out a new kind
// without a name. The names also become folder names in the test below.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::Missing: return "missing";
        case Kind::Good: return "good";
        case Kind::Damaged: return "damaged";
        case Kind::Fifo: return "FIFO";
        case Kind::Folder: return "folder";
        case Kind::DanglingLink: return "dangling symlink";
    }
    return "?";
}

// An empty result accepts the bytes. Anything else is the reason for refusing them and turns up in
// the message, here as "(not good)".
std::string CheckGood(std::span<const uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end()).rfind("good:", 0) == 0 ? "" : "not good";
}

// Puts one kind of thing at `p`. `good` matters for Kind::Good alone and must start with "good:"
// to pass CheckGood. The dangling link points to "nowhere" in the same folder, which is not
// created.
void Make(const std::filesystem::path& p, Kind k, const std::string& good) {
    switch (k) {
        case Kind::Missing: break;
        case Kind::Good: WriteBytes(p, Text(good)); break;
        case Kind::Damaged: WriteBytes(p, Text("junk")); break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); break;
        case Kind::Folder: std::filesystem::create_directory(p); break;
        case Kind::DanglingLink: std::filesystem::create_symlink(p.parent_path() / "nowhere", p); break;
    }
}

// Runs `read`; should it block (on a FIFO nobody writes), the FIFOs in `dir` are opened for writing
// after a while to let it go, and the test fails instead of hanging.
template <class F>
bool FinishesWithoutWaiting(const std::filesystem::path& dir, F read) {
    // These are shared with the watchdog through references, so the thread must be joined before
    // the function returns. `read` must not throw: leaving with a running thread would end the
    // whole process, so callers catch inside it.
    std::mutex m;
    std::condition_variable cv;
    bool done = false, rescued = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        // Waits for up to ten seconds; the predicate guards against spurious wakeups and against
        // `done` having been set before the wait began.
        if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
        rescued = true;
        // Opening for writing wakes a reader blocked in open, and closing at once gives it the end
        // of the file. With O_NONBLOCK a FIFO without a reader makes the open fail instead of
        // blocking the watchdog too.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_fifo())
                if (int fd = ::open(e.path().c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    });
    read();
    {
        // Setting `done` under the lock keeps the change from slipping in between the watchdog's
        // check and its sleep, where the notification would be lost.
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    // After the join no other thread touches `rescued`, so it is read without the lock.
    watchdog.join();
    return !rescued;
}

}  // namespace

TEST_F(Writer, ReadSaveRecoversFromWhatStandsInTheFileAndBackupPlaces) {
    struct Case {
        Kind main, bak;
        eng::SaveSource source;
        const char* bytes;             // what is read ("" for none)
        std::vector<const char*> said;  // in this order, one line each
        int aside;                     // names moved aside
    };
    using S = eng::SaveSource;
    // `source` follows one rule: a good file wins, then a good backup, then fresh values.
    // Something standing in either place that cannot be used is moved aside and gives one message.
    // A missing file adds a message just when the backup takes over, and a missing backup adds
    // none.
    const std::vector<Case> cases = {
        {Kind::Missing, Kind::Missing, S::Fresh, "", {}, 0},
        {Kind::Good, Kind::Good, S::Main, "good:main", {}, 0},
        {Kind::Missing, Kind::Good, S::Backup, "good:bak", {"x.dat is missing; going on with the backup x.dat.bak"}, 0},
        {Kind::Missing, Kind::Damaged, S::Fresh, "", {"x.dat.bak cannot be read (not good)"}, 1},
        {Kind::Damaged, Kind::Good, S::Backup, "good:bak", {"x.dat cannot be read (not good); kept as x.dat.damaged-"}, 1},
        {Kind::Damaged, Kind::Missing, S::Fresh, "", {"x.dat cannot be read (not good)"}, 1},
        {Kind::Good, Kind::Damaged, S::Main, "good:main", {"x.dat.bak cannot be read"}, 1},
        {Kind::Fifo, Kind::Good, S::Backup, "good:bak", {"x.dat cannot be read (not a regular file)"}, 1},
        {Kind::Fifo, Kind::Missing, S::Fresh, "", {"x.dat cannot be read (not a regular file)"}, 1},
        {Kind::Good, Kind::Fifo, S::Main, "good:main", {"x.dat.bak cannot be read (not a regular file)"}, 1},
        {Kind::Missing, Kind::Fifo, S::Fresh, "", {"x.dat.bak cannot be read (not a regular file)"}, 1},
        {Kind::Fifo, Kind::Fifo, S::Fresh, "", {"x.dat cannot be read", "x.dat.bak cannot be read"}, 2},
        {Kind::Folder, Kind::Good, S::Backup, "good:bak", {"x.dat cannot be read (not a regular file)"}, 1},
        {Kind::DanglingLink, Kind::Good, S::Backup, "good:bak", {"x.dat cannot be read (cannot open: "}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("file ") + KindName(c.main) + ", backup " + KindName(c.bak));
        // A subfolder per case, such as "missing-good", keeps names moved aside in one case out of
        // the count of another.
        const auto sub = dir / (std::string(KindName(c.main)) + "-" + KindName(c.bak));
        std::filesystem::create_directory(sub);
        const auto file = sub / "x.dat";
        Make(file, c.main, "good:main");
        Make(sub / "x.dat.bak", c.bak, "good:bak");
        eng::SaveRead read;
        testing::internal::CaptureStderr();
        // A plain open for reading would wait forever on a FIFO without a writer, so the read runs
        // under the watchdog, which searches this case's folder.
        const bool finished = FinishesWithoutWaiting(sub, [&] { read = eng::ReadSave(file, CheckGood); });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(finished) << "reading waited on a FIFO";
        EXPECT_EQ(read.source, c.source);
        EXPECT_EQ(read.bytes, Text(c.bytes));
        size_t at = 0;
        for (const char* line : c.said) {
            const size_t found = said.find(line, at);
            EXPECT_NE(found, std::string::npos) << "expected \"" << line << "\" in:\n" << said;
            // The search goes on from the end of the matched line, so two expected texts cannot
            // share a line and must come in the given order. After a miss the position stays, so
            // later texts are still checked.
            at = found == std::string::npos ? at : said.find('\n', found);
        }
        // Counts newlines so that a message nobody expected fails the case too.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), static_cast<long>(c.said.size())) << said;
        // Counted by name alone, since FIFOs, folders and links are moved aside as they are and
        // have no content to compare.
        size_t aside = 0;
        for (const auto& e : std::filesystem::directory_iterator(sub))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) ++aside;
        EXPECT_EQ(aside, static_cast<size_t>(c.aside));
        // Reading alone writes nothing: what was good is where it was.
        if (c.main == Kind::Good) {
            EXPECT_EQ(ReadBytes(file), Text("good:main"));
        }
        if (c.bak == Kind::Good) {
            EXPECT_EQ(ReadBytes(sub / "x.dat.bak"), Text("good:bak"));
        }
    }
}

TEST_F(Writer, PlantedTemporaryNamesAreNeverFollowedNorReplaced) {
    // Symlinks where a writer that trusted fixed names would create its temporary files.
    const auto victim = dir / "victim.txt", victim2 = dir / "victim2.txt";
    // If the writer opened one of the fixed temporary names it would follow the link and overwrite
    // these files, so their content is the evidence.
    WriteBytes(victim, Text("precious"));
    WriteBytes(victim2, Text("precious too"));
    const auto file = dir / "x.dat";
    std::filesystem::create_symlink(victim, dir / "x.dat.tmp");
    std::filesystem::create_symlink(victim2, dir / "x.dat.bak.tmp");
    WriteBytes(dir / "x.dat.tmp-stale", Text("left by a killed run"));
    // Several writes are needed: the first has no previous file, so the backup and any temporary
    // file for it come into play from the second on.
    for (const char* state : {"one", "two", "three"}) eng::SaveWriter::WriteFile(file, Text(state));
    EXPECT_EQ(ReadBytes(victim), Text("precious"));
    EXPECT_EQ(ReadBytes(victim2), Text("precious too"));
    EXPECT_EQ(ReadBytes(file), Text("three"));
    EXPECT_EQ(ReadBytes(dir / "x.dat.bak"), Text("two"));
    // The links have to stay as well: the writer may not clear away names that it did not create.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "x.dat.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "x.dat.bak.tmp"));
    // Nothing of the writer's own is left beside them.
    EXPECT_EQ(Named("x.dat"), (std::vector<std::string>{"x.dat", "x.dat.bak", "x.dat.bak.tmp", "x.dat.tmp", "x.dat.tmp-stale"}));
}

// WriteFile must refuse a FIFO or a folder before changing anything, so neither ends up in a
// backup place. A symlink is handled differently, as the last part shows.
TEST_F(Writer, WhatIsNotARegularFileIsNeverSavedOver) {
    const auto fifo = dir / "fifo.dat", folder = dir / "folder.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(folder);
    for (const auto& p : {fifo, folder}) {
        SCOPED_TRACE(p.filename().string());
        try {
            eng::SaveWriter::WriteFile(p, Text("new"));
            // Reached when nothing was thrown. The try block is used because the message is
            // checked as well as the exception's type.
            ADD_FAILURE() << "saved over it";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The refusal leaves no temporary or backup file behind.
    EXPECT_EQ(Named("fifo.dat"), std::vector<std::string>{"fifo.dat"});
    EXPECT_EQ(Named("folder.dat"), std::vector<std::string>{"folder.dat"});
    // A symlink in the file's place is replaced; its target is not written.
    WriteBytes(dir / "target", Text("kept"));
    std::filesystem::create_symlink(dir / "target", dir / "link.dat");
    eng::SaveWriter::WriteFile(dir / "link.dat", Text("new"));
    // The new file takes over the link's name. Had the link been followed, it would still be here
    // and the target would read "new".
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.dat"));
    EXPECT_EQ(ReadBytes(dir / "link.dat"), Text("new"));
    EXPECT_EQ(ReadBytes(dir / "target"), Text("kept"));
}

// Unsaved() gives one line for the player or log: since when progress is missing on disk, and the
// reason. It is empty while nothing is outstanding.
TEST_F(Writer, UnsavedNamesTheOldestChangeNotOnDiskAndWhy) {
    const auto file = dir / "missing-folder" / "x.dat";
    eng::SaveWriter writer;
    EXPECT_EQ(writer.Unsaved(), "");
    // Taken before the first Submit, because the time reported is that of the oldest change still
    // unsaved, and the second Submit must not move it forward.
    const auto before = std::chrono::system_clock::now();
    testing::internal::CaptureStderr();
    writer.Submit(file, Text("1"));
    EXPECT_FALSE(writer.Flush());
    writer.Submit(file, Text("2"));
    writer.Flush();
    // The failure report is covered by another test; here it is captured just to keep it out of
    // the output.
    testing::internal::GetCapturedStderr();
    // Needs to be a named string: the match results below hold iterators into it.
    const std::string line = writer.Unsaved();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(progress since (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) not saved: cannot create .*missing-folder/x\.dat\.tmp-\d+-\d+: No such file or directory)")))
        << line;
    // The time is that of the first change that never landed, in local time.
    const std::time_t t = std::chrono::system_clock::to_time_t(before);
    std::tm local{};
    localtime_r(&t, &local);
    char when[40];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    // The first 16 characters reach to the minute, the same precision as the format above, so the
    // seconds between the two clock readings are left out.
    EXPECT_EQ(m[1].str().substr(0, 16), when);

    std::filesystem::create_directory(dir / "missing-folder");
    EXPECT_TRUE(writer.Flush());
    // Once the write lands the line is empty again, so an old failure does not linger.
    EXPECT_EQ(writer.Unsaved(), "");

    // A file refused for the run is progress not saved too.
    eng::SaveWriter::Refuse(dir / "refused.dat");
    writer.Submit(dir / "refused.dat", Text("r"));
    writer.Flush();
    // A refused file counts as unsaved although its folder is writable, and the reason names the
    // refusal and not a failed write.
    EXPECT_NE(writer.Unsaved().find("not saved: refused.dat could not be read nor moved aside"), std::string::npos)
        << writer.Unsaved();
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.dat"));
}

// TryAcquire gives an empty result when another lock holds the folder, even within one process,
// and throws when the lock file itself cannot be used. Callers can thus tell a folder in use from
// a broken one.
TEST_F(Writer, AFolderIsHeldByOneLockAtATimeAndOthersAreFree) {
    const auto a = dir / "a", b = dir / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    {
        auto first = eng::FolderLock::TryAcquire(a);
        ASSERT_TRUE(first);
        EXPECT_FALSE(eng::FolderLock::TryAcquire(a)) << "a second holder of the same folder";
        // This lock is a temporary and is let go at the end of the statement.
        EXPECT_TRUE(eng::FolderLock::TryAcquire(b)) << "another folder is free";
        // Held through DataFolder too: the game's own hold is refused while this one lasts.
        eng::DataFolder::SetOverride(a);
        // Setting the override does not take the lock. Hold() does, and it reports the conflict by
        // an exception of its own type.
        EXPECT_THROW(eng::DataFolder::Hold(), eng::DataFolderInUse);
    }
    // The first lock ended with the block, so the same folder can now be held through DataFolder.
    eng::DataFolder::SetOverride(a);
    EXPECT_NO_THROW(eng::DataFolder::Hold());
    EXPECT_FALSE(eng::FolderLock::TryAcquire(a));
    eng::DataFolder::SetOverride(dir);  // lets go of a
    EXPECT_TRUE(eng::FolderLock::TryAcquire(a));

    // What is planted in the lock file's place is refused, never followed or waited on.
    WriteBytes(dir / "victim", Text("kept"));
    const auto linked = dir / "linked";
    std::filesystem::create_directories(linked);
    std::filesystem::create_symlink(dir / "victim", linked / eng::FolderLock::kFileName);
    // Following the link would open the victim as a lock file, so the link has to be an error and
    // not an empty result.
    EXPECT_THROW(eng::FolderLock::TryAcquire(linked), std::runtime_error);
    const auto c = dir / "c";
    std::filesystem::create_directories(c);
    ASSERT_EQ(::mkfifo((c / eng::FolderLock::kFileName).c_str(), 0644), 0);
    bool threw = false;
    // Opening the FIFO might block, so this runs under the watchdog. The exception is caught
    // inside the lambda because the helper may not see one.
    EXPECT_TRUE(FinishesWithoutWaiting(c, [&] {
        try {
            eng::FolderLock::TryAcquire(c);
        } catch (const std::runtime_error& e) {
            threw = std::string(e.what()).find("not a regular file") != std::string::npos;
        }
    }));
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(dir / "victim"), Text("kept"));
}

// Holding a folder proves that no other copy is writing there, so leftover temporaries can be
// removed. What counts as one is narrow: a regular file or link with text before ".tmp-" and two
// numbers joined by a dash after it.
TEST_F(Writer, HoldingAFolderClearsTheTemporariesAKilledRunLeftAndNothingElse) {
    const auto folder = dir / "held";
    std::filesystem::create_directories(folder);
    WriteBytes(dir / "victim", Text("kept"));
    const std::vector<std::string> stale = {"MainSaveLoad.dat.tmp-4242-0", "settings.json.bak.tmp-1-17"};
    for (const auto& n : stale) WriteBytes(folder / n, Text("half"));
    // The name fits the pattern, so the link itself is to go, but its target must stay.
    std::filesystem::create_symlink(dir / "victim", folder / "QuarnCore.dat.tmp-7-3");
    // Each name misses the pattern by one detail: no dash and numbers, one number, a letter for a
    // number, an empty second number, nothing before ".tmp-", and an ordinary save.
    const std::vector<std::string> kept = {"notes.tmp", "a.tmp-1", "a.tmp-x-1", "a.tmp-1-", ".tmp-1-2", "MainSaveLoad.dat"};
    for (const auto& n : kept) WriteBytes(folder / n, Text("mine"));
    // Fits by name, but it is a folder and so must be kept.
    std::filesystem::create_directories(folder / "box.tmp-1-1");

    eng::DataFolder::SetOverride(folder);
    eng::DataFolder::Hold();
    // Setting another override lets go of the hold, so the lock can be taken directly further
    // down.
    eng::DataFolder::SetOverride(dir);

    for (const auto& n : stale) EXPECT_FALSE(std::filesystem::exists(folder / n)) << n;
    // is_symlink looks at the link itself; exists() would follow it.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "QuarnCore.dat.tmp-7-3"));
    EXPECT_EQ(ReadBytes(dir / "victim"), Text("kept")) << "a link's target is never touched";
    for (const auto& n : kept) EXPECT_EQ(ReadBytes(folder / n), Text("mine")) << n;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "box.tmp-1-1"));

    // Without the hold nothing is cleared: another copy may be writing there.
    WriteBytes(folder / stale[0], Text("half"));
    auto other = eng::FolderLock::TryAcquire(folder);
    ASSERT_TRUE(other);
    eng::DataFolder::SetOverride(folder);
    // The lock has to be taken before the clearing starts. In the other order this failed attempt
    // would already have deleted a file the other holder might still be writing.
    EXPECT_THROW(eng::DataFolder::Hold(), eng::DataFolderInUse);
    eng::DataFolder::SetOverride(dir);
    EXPECT_TRUE(std::filesystem::exists(folder / stale[0]));
}
