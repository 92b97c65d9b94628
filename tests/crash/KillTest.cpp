// The game itself, saving many times a second, is killed at random moments over and over; after
// each kill every save file on disk must read and be byte for byte one of the writes the run
// logged, or the file from before the run. The next run starts from what the kill left, so money
// on disk can only grow.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "framework/SaveLoadSystem.h"
#include "island/save/MainSaveLoad.h"
#include "tests/crash/GameProcess.h"

namespace fs = std::filesystem;

namespace {

using crashtest::kSanitized;
using crashtest::ReadBytes;
using crashtest::ReadText;
using crashtest::SpawnGame;

const char* const kSaveFiles[] = {"MainSaveLoad.dat", "QuarnCore.dat"};

std::string CheckSave(const std::string& name, std::span<const uint8_t> bytes) {
    return name == "QuarnCore.dat" ? SaveLoadSystem::Check(bytes) : MainSaveLoad::Check(bytes);
}

// Key A every 2 or 3 frames for `seconds` of game time. Each press sits a little before its
// frame's time so rounding never moves it to the next frame.
void WritePressScript(const fs::path& file, double seconds) {
    std::ofstream out(file, std::ios::trunc);
    out << "# key A (the development money) every 2-3 frames\n";
    int frame = 2;
    for (int i = 0; frame / 60.0 < seconds; ++i, frame += 2 + i % 2)
        out << (frame - 0.5) / 60.0 << " press A\n";
}

// Complete "saved <file> <sha256>" lines (the last line may have been cut by the kill); any other
// complete line goes to `other`.
size_t ReadLog(const fs::path& log, std::map<std::string, std::set<std::string>>& logged, std::string& other) {
    size_t writes = 0;
    for (const std::string& line : crashtest::CompleteLines(log)) {
        std::istringstream words(line);
        std::string saved, name, hash;
        words >> saved >> name >> hash;
        if (saved == "saved" && hash.size() == 64) {
            logged[name].insert(hash);
            ++writes;
        } else {
            other += line + "\n";
        }
    }
    return writes;
}

struct GameKill : crashtest::GameFolderTest {
    fs::path script;
    void SetUp() override {
        GameFolderTest::SetUp();
        script = dir / "presses.txt";
    }
    std::vector<std::string> Args(const std::string& more) const { return IslandArgs({"--log-saves"}, more); }
};

}  // namespace

TEST_F(GameKill, KilledGameLeavesOnlyLoggedSaves) {
    MainSaveLoad before;
    before.currentPlayerMoney = 1000;
    const auto beforeBytes = before.Encode();
    eng::SaveWriter::WriteFile(data / "MainSaveLoad.dat", beforeBytes);
    std::map<std::string, std::set<std::string>> logged;
    logged["MainSaveLoad.dat"].insert(eng::Sha256Hex(beforeBytes));

    // A run that is never killed must end by itself and load what it found quietly first; it also
    // shows how long start-up takes, so the kills spread over start-up and the saving that follows.
    WritePressScript(script, 20);
    const auto t0 = std::chrono::steady_clock::now();
    {
        const pid_t pid = SpawnGame(Args("--frames 30 --input " + script.string()), log);
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string other;
        ReadLog(log, logged, other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
        EXPECT_EQ(other, "") << "the first run complained";
    }
    const auto startupMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();

    // ICE_KILL_SEED replays the kill moments of a failed run (the seed is in its trace).
    const char* seedText = std::getenv("ICE_KILL_SEED");
    // Fixed by default, so a fault it catches is caught on every run; the kill points of
    // FileSteps catch what falls between moments.
    const auto seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261225u;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", start-up " + std::to_string(startupMs) + " ms");
    std::mt19937 rng(seed);
    // Kills land before the first save, amid the loading and among the presses. Every third one
    // comes at a moment of wall time; the others a few ms after a seeded number of logged saves, so
    // how many writes the kills fall among does not hang on how loaded the machine is.
    const int longestDelayMs = static_cast<int>(std::min<int64_t>(startupMs, 2000)) + (kSanitized ? 300 : 120);
    std::uniform_int_distribution<int> savesFirst(1, 4), thenUs(0, 20000);
    auto isSave = [](const std::string& line) { return line.rfind("saved ", 0) == 0; };

    int32_t lastMoney = MainSaveLoad::Decode(ReadBytes(data / "MainSaveLoad.dat")).currentPlayerMoney;
    const int32_t firstMoney = lastMoney;
    size_t writes = 0;
    int kills = 0;
    // Each kill costs a start-up and a little more: about 0.1-0.2 s here, three times that under ASan.
    const int killCount = kSanitized ? 8 : 30;
    for (; kills < killCount; ++kills) {
        // Far more game time than any kill lets pass: the game is always still running when killed.
        const std::vector<std::string> args = Args("--seconds 3600 --input " + script.string());
        int status = 0;
        if (kills % 3 == 0) {
            status = crashtest::RunAndKill(args, log, std::uniform_int_distribution<int>(1, longestDelayMs)(rng));
        } else {
            const size_t first = static_cast<size_t>(savesFirst(rng));
            const crashtest::Killed k = crashtest::SpawnAndKillAfterLines(args, log, first, isSave, thenUs(rng));
            ASSERT_TRUE(k.reached) << "no " << first << " saves:\n" << ReadText(log);
            status = k.status;
        }
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself:\n" << ReadText(log);

        std::string other;
        writes += ReadLog(log, logged, other);
        SCOPED_TRACE("kill " + std::to_string(kills));
        EXPECT_EQ(other, "") << "the game complained about what the last kill left";
        for (const std::string name : kSaveFiles) {
            for (const std::string& file : {name, name + ".bak"}) {
                if (!fs::exists(data / file)) continue;
                const auto bytes = ReadBytes(data / file);
                EXPECT_EQ(CheckSave(name, bytes), "") << file;
                EXPECT_TRUE(logged[name].count(eng::Sha256Hex(bytes))) << file << " holds a state no run logged";
            }
        }
        const auto mainBytes = ReadBytes(data / "MainSaveLoad.dat");
        if (MainSaveLoad::Check(mainBytes).empty()) {
            const int32_t money = MainSaveLoad::Decode(mainBytes).currentPlayerMoney;
            EXPECT_GE(money, lastMoney) << "progress went back";
            lastMoney = money;
        }
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find(".damaged-"), std::string::npos) << n;
        }
        if (HasFailure()) break;
    }
    RecordProperty("kills", kills);
    RecordProperty("loggedWrites", static_cast<int>(writes));
    RecordProperty("money", lastMoney);
    EXPECT_GT(writes, static_cast<size_t>(kills) / 2) << "the game hardly saved: the kills proved nothing";
    EXPECT_GT(lastMoney, firstMoney);

    // What the kills left starts the next run without a word, and its money is where the file says.
    const pid_t pid = SpawnGame(Args("--frames 5"), log);
    ASSERT_GT(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string other;
    ReadLog(log, logged, other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
    EXPECT_EQ(other, "");
    EXPECT_EQ(MainSaveLoad::Decode(ReadBytes(data / "MainSaveLoad.dat")).currentPlayerMoney, lastMoney);
}
