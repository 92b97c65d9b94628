// The island played by its own player with every check on, killed at random moments over and over
// and restarted on the same data folder each time. After each kill the saves must read (nothing
// moved aside as damaged) and the progress a restart finds must be the last one the killed run
// reported saved (or the one it started from, if it saved nothing); purchases and levels never
// go back, and nothing the run did not save shows up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "framework/SaveLoadSystem.h"
#include "island/level/IslandCheck.h"
#include "island/save/MainSaveLoad.h"
#include "tests/crash/GameProcess.h"

namespace fs = std::filesystem;
using namespace crashtest;

namespace {

// What one run said on stderr, complete lines only.
struct RunLog {
    std::vector<IslandTotals> saved;      // "check: saved ..." in order
    std::vector<std::string> written;     // island save hashes of "saved MainSaveLoad.dat <sha256>", in order
    std::string complaints;               // every other line but the autoplayer's own notes

    static RunLog Read(const fs::path& log) {
        RunLog r;
        for (const std::string& line : CompleteLines(log)) {
            if (auto t = IslandTotals::Parse(line)) {
                r.saved.push_back(*t);
                continue;
            }
            std::istringstream words(line);
            std::string first, name, hash;
            words >> first >> name >> hash;
            if (first == "saved" && hash.size() == 64) {
                if (name == "MainSaveLoad.dat") r.written.push_back(hash);
            } else if (first != "autoplay") {
                r.complaints += line + "\n";
            }
        }
        return r;
    }
};

struct AutoplayKill : GameFolderTest {
    std::vector<std::string> Args(uint64_t seed, const std::string& more) const {
        return IslandArgs({"--check", "--log-saves", "--seed", std::to_string(seed)}, more);
    }
    // Every save file and backup reads; nothing was moved aside.
    void ExpectSavesRead() const {
        for (const std::string name : {"MainSaveLoad.dat", "QuarnCore.dat"})
            for (const std::string& file : {name, name + ".bak"}) {
                if (!fs::exists(data / file)) continue;
                const auto bytes = ReadBytes(data / file);
                EXPECT_EQ(name == "QuarnCore.dat" ? SaveLoadSystem::Check(bytes) : MainSaveLoad::Check(bytes), "")
                    << file;
            }
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find(".damaged-"), std::string::npos) << n;
        }
    }
};

}  // namespace

TEST_F(AutoplayKill, EveryRestartFindsTheProgressTheKilledRunLastSaved) {
    // ICE_KILL_SEED replays a failed run (the seed is in its trace): the game's seeds and the kill moments.
    const char* seedText = std::getenv("ICE_KILL_SEED");
    // Fixed by default, so what one run catches every run catches.
    const auto seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261225u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    // A run left alone must hold every rule and end by itself; its wall time and its saves pace the kills.
    int savesPerMinute = 0;
    const auto t0 = std::chrono::steady_clock::now();
    {
        const pid_t pid = SpawnGame(Args(seed, "--autoplay --seconds 60"), log);
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
        const RunLog run = RunLog::Read(log);
        EXPECT_EQ(run.complaints, "");
        ASSERT_FALSE(run.saved.empty()) << "a minute of play saved nothing";
        savesPerMinute = static_cast<int>(run.saved.size());
        const SavedTotals now = ReadTotals(data);
        EXPECT_EQ(now.totals, run.saved.back()) << now.totals.Line() << "\nlast listed: " << run.saved.back().Line();
    }
    const auto firstMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    SCOPED_TRACE("a minute of play took " + std::to_string(firstMs) + " ms");
    // From amid the start-up to some ten minutes into play.
    const int longestDelayMs = static_cast<int>(std::clamp<int64_t>(firstMs * 10, 500, 4000));
    // Every third kill comes at a moment of wall time; the others a moment after a seeded number of
    // listed saves, up to as many as the longest wall moment lets a run make, so how many saves the
    // kills fall among does not hang on how loaded the machine is.
    const int mostSaves =
        static_cast<int>(std::max<int64_t>(2, savesPerMinute * int64_t{longestDelayMs} / std::max<int64_t>(firstMs, 1)));
    std::uniform_int_distribution<int> savesFirst(2, mostSaves), thenUs(0, 50000);
    auto isListedSave = [](const std::string& line) { return IslandTotals::Parse(line).has_value(); };

    const int killCount = kSanitized ? 6 : 12;
    SavedTotals last = ReadTotals(data);
    size_t saves = 0, unlisted = 0;
    int kills = 0;
    for (; kills < killCount; ++kills) {
        SCOPED_TRACE("kill " + std::to_string(kills));
        const SavedTotals start = ReadTotals(data);
        // Far more game time than a kill lets pass: the game is always still playing when killed.
        const std::vector<std::string> args = Args(seed + 1 + static_cast<unsigned>(kills), "--autoplay --seconds 360000");
        int status = 0;
        if (kills % 3 == 0) {
            status = RunAndKill(args, log, std::uniform_int_distribution<int>(20, longestDelayMs)(rng));
        } else {
            const size_t first = static_cast<size_t>(savesFirst(rng));
            const Killed k = SpawnAndKillAfterLines(args, log, first, isListedSave, thenUs(rng));
            ASSERT_TRUE(k.reached) << "no " << first << " listed saves:\n" << ReadText(log);
            status = k.status;
        }
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself:\n" << ReadText(log);

        const RunLog run = RunLog::Read(log);
        saves += run.saved.size();
        EXPECT_EQ(run.complaints, "") << "the game complained, about what the last kill left or a broken rule";
        ExpectSavesRead();
        const SavedTotals now = ReadTotals(data);
        EXPECT_EQ(now.problems, "");
        EXPECT_NE(now.source, eng::SaveSource::Backup) << "the file did not read, its backup did";
        // The newest save the run listed, or (killed between the publishing rename and the listing)
        // the newest file it wrote.
        const IslandTotals& expected = run.saved.empty() ? start.totals : run.saved.back();
        if (!(now.totals == expected)) {
            unlisted++;
            EXPECT_TRUE(!run.written.empty() && run.written.back() == now.totals.sha256)
                << "a restart finds " << now.totals.Line() << "\nthe run last listed " << expected.Line();
        }
        EXPECT_GE(now.totals.purchases, last.totals.purchases) << "a purchase was lost";
        EXPECT_GE(now.totals.levels, last.totals.levels) << "an upgrade was lost";
        last = now;
        if (HasFailure()) break;
    }
    RecordProperty("kills", kills);
    RecordProperty("listedSaves", static_cast<int>(saves));
    RecordProperty("unlistedFinal", static_cast<int>(unlisted));
    RecordProperty("purchases", static_cast<int>(last.totals.purchases));
    EXPECT_GT(saves, static_cast<size_t>(kills)) << "the runs hardly saved: the kills proved nothing";
    EXPECT_GT(last.totals.purchases, 0);

    // What the kills left starts the game without a word, and the wallet is where the file says.
    const fs::path report = dir / "report.json";
    const pid_t pid = SpawnGame(Args(seed, "--frames 2 --report " + report.string()), log);
    ASSERT_GT(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
    EXPECT_EQ(RunLog::Read(log).complaints, "");
    const auto game = nlohmann::json::parse(ReadText(report)).at("game");
    EXPECT_EQ(game.at("money").get<int64_t>(), last.totals.money);
}
