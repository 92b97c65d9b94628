// The data folder as the real game meets it: a second copy started on a folder in use, saves that
// cannot be written, and FIFOs planted in every save file's place.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "engine/SaveWriter.h"
#include "framework/SaveLoadSystem.h"
#include "island/save/MainSaveLoad.h"
#include "tests/crash/GameProcess.h"

namespace fs = std::filesystem;
using namespace crashtest;

namespace {

// Waits for `pid` at most `seconds`; kills it after that. The exit code, or -1 if it had to be killed.
int WaitExit(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct DataFolder : GameFolderTest {};

}  // namespace

TEST_F(DataFolder, ASecondCopyOnTheSameFolderStopsBeforeTouchingAnyFile) {
    MainSaveLoad before;
    before.currentPlayerMoney = 321;
    eng::SaveWriter::WriteFile(data / "MainSaveLoad.dat", before.Encode());
    // The first copy runs until it has loaded and saved.
    const fs::path firstLog = dir / "first.txt";
    const pid_t first = SpawnGame(IslandArgs({"--log-saves"}, "--seconds 3600"), firstLog);
    ASSERT_GT(first, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadText(firstLog).find("saved QuarnCore.dat") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(ReadText(firstLog).find("saved QuarnCore.dat"), std::string::npos) << ReadText(firstLog);

    // With --log-saves, any save of the second copy, and any file it read and found wanting, would show.
    const pid_t second = SpawnGame(IslandArgs({"--log-saves"}, "--frames 30"), log);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, 30), 1);
    EXPECT_EQ(ReadText(log), "ice-island: the data folder " + data.string() +
                                 " is in use by another running copy of the game; close it, or give another --data-dir\n");

    // Another folder is free meanwhile.
    const fs::path other = dir / "other";
    const pid_t third = SpawnGame({"--headless", "--scene", "island", "--frames", "5", "--data-dir", other.string()},
                                  dir / "third.txt");
    EXPECT_EQ(WaitExit(third, 30), 0) << ReadText(dir / "third.txt");

    // The kernel lets go of a killed holder: the folder is free again at once.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    const pid_t next = SpawnGame(IslandArgs({}, "--frames 5"), log);
    EXPECT_EQ(WaitExit(next, 30), 0) << ReadText(log);
    EXPECT_EQ(ReadText(log), "");
    EXPECT_EQ(MainSaveLoad::Decode(ReadBytes(data / "MainSaveLoad.dat")).currentPlayerMoney, 321);
}

TEST_F(DataFolder, ARunWhoseSavesFailEndsWithOneLineAndExitOne) {
    // Every write of a file fails as on a full disk (no file may grow past 0 blocks); stderr goes
    // to a pipe, which the limit does not touch.
    const std::string cmd = "ulimit -f 0; trap '' XFSZ; exec '" ICE_BINARY_DIR "/ice-island' --headless --scene island "
                            "--frames 30 --data-dir '" + data.string() + "' 2>&1 >/dev/null";
    FILE* p = ::popen(("sh -c \"" + cmd + "\"").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
    const int status = ::pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_EQ(Count(said, "not saved"), 1u) << said;
    EXPECT_TRUE(std::regex_search(said, std::regex(R"(\nice-island: progress since \d{4}-\d\d-\d\d \d\d:\d\d:\d\d not saved: )"
                                                   R"(cannot write \S+\.tmp-\d+-\d+: File too large \(and \d+ more files\)\n$)")))
        << said;
}

TEST_F(DataFolder, FifosInEverySaveFilesPlaceAreMovedAsideAtStartUp) {
    const char* names[] = {"MainSaveLoad.dat", "MainSaveLoad.dat.bak", "QuarnCore.dat", "QuarnCore.dat.bak",
                           "settings.json", "settings.json.bak"};
    for (const char* n : names) ASSERT_EQ(::mkfifo((data / n).c_str(), 0644), 0) << n;
    const pid_t pid = SpawnGame(IslandArgs({}, "--frames 5"), log);
    ASSERT_GT(pid, 0);
    const int code = WaitExit(pid, 30);
    EXPECT_NE(code, -1) << "start-up waited on a FIFO";
    EXPECT_EQ(code, 0) << ReadText(log);
    const std::string said = ReadText(log);
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Count(said, std::string(n) + " cannot be read (not a regular file); kept as " + n + ".damaged-"), 1u) << said;
    }
    for (const char* n : {"MainSaveLoad.dat", "QuarnCore.dat", "settings.json"}) ASSERT_TRUE(fs::is_regular_file(data / n)) << n;
    EXPECT_EQ(SaveLoadSystem::Check(ReadBytes(data / "QuarnCore.dat")), "");
    EXPECT_EQ(MainSaveLoad::Check(ReadBytes(data / "MainSaveLoad.dat")), "");
}
