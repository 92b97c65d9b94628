// The game's file steps seen from outside (tests/crash/FsTrace.cc preloaded): every save is
// flushed before the rename that publishes it and the folder after it, and a kill right before
// each step of a recovery from the backups in turn leaves a folder the next start recovers from
// with nothing lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/SaveWriter.h"
#include "framework/SaveLoadSystem.h"
#include "framework/Settings.h"
#include "island/save/MainSaveLoad.h"
#include "tests/crash/GameProcess.h"

namespace fs = std::filesystem;
using namespace crashtest;

namespace {

int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

struct FileSteps : GameFolderTest {
    fs::path trace;
    void SetUp() override {
        GameFolderTest::SetUp();
        trace = dir / "trace.txt";
    }
    // Runs the island on `data` with the tracer; the wait status.
    int Traced(const std::string& more, long killAt = 0) {
        fs::remove(trace);
        const pid_t pid = SpawnGame(IslandArgs({}, more), log, TraceEnv(data, trace, killAt));
        return pid > 0 ? Wait(pid) : -1;
    }
};

bool IsSaveName(const std::string& path) {
    const std::string n = fs::path(path).filename().string();
    for (const char* s : {"MainSaveLoad.dat", "QuarnCore.dat", "settings.json"})
        if (n == s || n == std::string(s) + ".bak") return true;
    return false;
}

// Follows a trace of the steps in `watched`: a file renamed onto a name `publishes` accepts was
// flushed before the rename, and the folder after it, before any new write began and before the
// run ended. The renames onto each such name, counted.
std::map<std::string, int> ExpectFlushedInOrder(const std::vector<std::string>& trace, const fs::path& watched,
                                                const std::function<bool(const std::string&)>& publishes) {
    struct Written {
        bool dirty = false;  // written since its last flush
    };
    std::map<int, std::string> openFor;     // descriptor -> path
    std::map<std::string, Written> files;   // what was written through a descriptor, by path
    const std::string folder = watched.lexically_normal().string();
    bool folderUnflushed = false;
    std::map<std::string, int> published;   // renames onto a save's name
    for (const std::string& line : trace) {
        SCOPED_TRACE(line);
        std::istringstream words(line);
        std::string op, a, b, c;
        words >> op >> a >> b >> c;
        if (op == "open") {
            openFor[std::stoi(a)] = c;
            if (b == "w") {
                EXPECT_FALSE(folderUnflushed) << "a new write began before the folder was flushed after a rename";
                files[c] = {};
            }
        } else if (op == "write") {
            files[openFor[std::stoi(a)]].dirty = true;
        } else if (op == "fsync") {
            const std::string& p = openFor[std::stoi(a)];
            if (p == folder)
                folderUnflushed = false;
            else
                files[p].dirty = false;
        } else if (op == "close") {
            openFor.erase(std::stoi(a));
        } else if (op == "rename") {
            if (auto it = files.find(a); it != files.end()) {
                EXPECT_FALSE(it->second.dirty) << a << " was renamed with bytes not flushed to disk";
                files[b] = it->second;
                files.erase(a);
            }
            if (publishes(b)) {
                folderUnflushed = true;
                ++published[fs::path(b).filename().string()];
            }
        }
    }
    EXPECT_FALSE(folderUnflushed) << "the run ended with a rename the folder was never flushed after";
    return published;
}

}  // namespace

TEST_F(FileSteps, EverySaveIsFlushedBeforeItsRenameAndTheFolderAfterIt) {
    {
        std::ofstream script(dir / "presses.txt");
        for (int i = 1; i <= 10; ++i) script << i * 0.3 - 0.01 << " press A\n";
    }
    // --wait-saves: each press's save is its own write on any machine, never folded into the next.
    const int status = Traced("--frames 200 --wait-saves --input " + (dir / "presses.txt").string());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);

    std::map<std::string, int> published = ExpectFlushedInOrder(CompleteLines(trace), data, IsSaveName);
    // Enough saves for the order to mean something.
    EXPECT_GE(published["MainSaveLoad.dat"], 2) << ReadText(trace);
    EXPECT_GE(published["QuarnCore.dat"], 1) << ReadText(trace);
    EXPECT_GE(published["settings.json"], 1) << ReadText(trace);
}

// The report is replaced the way a save is, whole or not at all, but keeps no backup beside it.
TEST_F(FileSteps, TheReportIsFlushedBeforeItsRenameAndTheFolderAfterItWithNoBackup) {
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::ofstream(out / "report.json") << "an older report";
    fs::remove(trace);
    const pid_t pid = SpawnGame(IslandArgs({}, "--frames 30 --report " + (out / "report.json").string()), log, TraceEnv(out, trace));
    const int status = pid > 0 ? Wait(pid) : -1;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);

    std::map<std::string, int> published = ExpectFlushedInOrder(
        CompleteLines(trace), out, [](const std::string& p) { return fs::path(p).filename() == "report.json"; });
    EXPECT_EQ(published["report.json"], 1) << ReadText(trace);
    EXPECT_EQ(nlohmann::json::parse(ReadText(out / "report.json"))["frames"], 30);
    for (const auto& e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename(), "report.json") << "left beside the report";
}

TEST_F(FileSteps, AKillBeforeAnyStepOfARecoveryLeavesWhatTheNextStartRestores) {
    MainSaveLoad island;
    island.currentPlayerMoney = 777;
    SaveLoadSystem score;
    score.TotalScore = 55;
    Quarn::Core::GameSettings settings;
    settings.haptics = false;
    const std::string junk = "junk\x01";
    auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(data / name, std::ios::binary | std::ios::trunc) << bytes;
    };
    auto bytesOf = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    // A damaged island save, a missing score file and damaged settings, each beside a good backup.
    auto setUp = [&] {
        fs::remove_all(data);
        fs::create_directories(data);
        put("MainSaveLoad.dat", junk);
        put("MainSaveLoad.dat.bak", bytesOf(island.Encode()));
        put("QuarnCore.dat.bak", bytesOf(score.Encode()));
        put("settings.json", junk);
        put("settings.json.bak", settings.ToJson());
    };

    // --wait-saves: every run takes the steps this one counts, however loaded the machine.
    setUp();
    int status = Traced("--frames 2 --wait-saves");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
    const auto lines = CompleteLines(trace);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().rfind("steps ", 0), 0u) << lines.back();
    const long steps = std::stol(lines.back().substr(6));
    ASSERT_GE(steps, 6) << ReadText(trace);  // at least a move aside and a save's steps

    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k) + " of " + std::to_string(steps));
        setUp();
        status = Traced("--frames 2 --wait-saves", k);
        // The writer folds a burst of saves into fewer writes, so a run may take fewer steps than
        // the first one did: then it ends by itself before the kill.
        const bool ranOut = WIFEXITED(status) && WEXITSTATUS(status) == 0 && CompleteLines(trace).back().rfind("steps ", 0) == 0;
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || ranOut) << ReadText(log);

        const pid_t pid = SpawnGame(IslandArgs({}, "--frames 2"), log);
        status = Wait(pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
        EXPECT_EQ(MainSaveLoad::Decode(ReadBytes(data / "MainSaveLoad.dat")).currentPlayerMoney, 777);
        EXPECT_EQ(SaveLoadSystem::Decode(ReadBytes(data / "QuarnCore.dat")).TotalScore, 55);
        EXPECT_EQ(Quarn::Core::GameSettings::Parse(ReadBytes(data / "settings.json")), settings);
        // The damaged files are kept aside, never lost.
        int kept = 0;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) kept += ReadText(e.path()) == junk;
        EXPECT_EQ(kept, 2);
        if (HasFailure() || ranOut) break;
    }
}
