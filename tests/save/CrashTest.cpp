// A process saving many times a second is killed before each of the file steps of its first writes
// in turn, then at seeded moments; every save file it leaves must read and be byte for byte one of
// the writes it logged (or the file from before).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/crash/GameProcess.h"
#include "tests/save/SaveFixture.h"

extern char** environ;

namespace {

const char* kDirVariable = "ICE_CRASH_DIR";

void Refill(MainSaveLoad& m, int count, int round) {
    auto& list = *m.igloReferences;
    list.Clear();
    for (int i = 0; i < count; ++i)
        list.Add(MainSaveLoad::IgloReferences("Iglo_" + std::to_string(i) + std::string(static_cast<size_t>(round % 5), 'x'),
                                              100 - i, i % 3, i, 0, E_IgloStates::InService));
}

std::string ReadText(const std::filesystem::path& p) {
    const auto bytes = ReadBytes(p);
    return {bytes.begin(), bytes.end()};
}

// `extra` ("NAME=value") is added to the writer's environment.
pid_t SpawnWriter(const std::filesystem::path& dir, const std::filesystem::path& log, std::vector<std::string> extra = {}) {
    static std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=SaveCrash.DISABLED_WriterProcess",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view var(*e);
        bool replaced = var.rfind(kDirVariable, 0) == 0;
        for (const auto& x : extra) replaced |= var.substr(0, var.find('=') + 1) == std::string_view(x).substr(0, x.find('=') + 1);
        if (!replaced) env.emplace_back(*e);
    }
    for (auto& x : extra) env.push_back(std::move(x));
    env.push_back(std::string(kDirVariable) + "=" + dir.string());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

// Run only by the test below, in a process of its own.
TEST(SaveCrash, DISABLED_WriterProcess) {
    const char* dir = std::getenv(kDirVariable);
    if (!dir) GTEST_SKIP() << "started by SaveCrash.KilledWritersLeaveOnlyLoggedStates";
    eng::DataFolder::SetOverride(dir);
    eng::SaveWriter::SetLogWrites(true);
    MainSaveLoad::Load();
    SaveLoadSystem::Load();
    MainSaveLoad& m = *MainSaveLoad::instance;
    if (!m.igloReferences) m.igloReferences.emplace();
    for (int i = 0;; ++i) {
        // The file grows and shrinks, so a torn or in-place write would show.
        if (i % 40 == 0) Refill(m, (i / 40) % 2 ? 3 : 14, i / 40);
        m.currentPlayerMoney += 1;
        MainSaveLoad::Save();
        if (i % 16 == 0) {
            SaveLoadSystem::instance->TotalScore += 1;
            SaveLoadSystem::Save();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

TEST(SaveCrash, KilledWritersLeaveOnlyLoggedStates) {
    const auto dir = MakeTempFolder();
    const auto log = dir / "writer.log";
    MainSaveLoad before;
    before.currentPlayerMoney = 1000;
    eng::SaveWriter::WriteFile(dir / "MainSaveLoad.dat", before.Encode());

    std::map<std::string, std::set<std::string>> logged;
    logged["MainSaveLoad.dat"].insert(eng::Sha256Hex(before.Encode()));
    // Fixed kill moments by default (ICE_KILL_SEED picks others); the kill points of the test below
    // are what catch a writer that is not atomic on every run.
    const char* seedText = std::getenv("ICE_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261225u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Kill moments span the writer's start-up too, however slow this machine (or a sanitised build) is:
    // one calibration run measures how long the first write takes.
    int startupMs = 0;
    {
        const auto calib = dir / "calibration.log";
        const pid_t pid = SpawnWriter(dir, calib);
        ASSERT_GT(pid, 0);
        const auto t0 = std::chrono::steady_clock::now();
        while (ReadText(calib).find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        startupMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::filesystem::remove(calib);
        // The calibration run's writes are not logged for the checks below: start from the file before.
        eng::SaveWriter::WriteFile(dir / "MainSaveLoad.dat", before.Encode());
        std::filesystem::remove(dir / "MainSaveLoad.dat.bak");
        std::filesystem::remove(dir / "QuarnCore.dat");
        std::filesystem::remove(dir / "QuarnCore.dat.bak");
    }
    std::uniform_int_distribution<int> delayMs(3, startupMs + 90);
    // Every fourth kill comes at a moment of wall time, from amid the start-up on; the others a
    // moment after a number of the run's writes, so the writes the kills fall among do not hang on
    // how fast this machine's disk is today.
    std::uniform_int_distribution<int> writesFirst(2, 6), thenUs(0, 3000);
    auto isWrite = [](const std::string& line) { return line.rfind("saved ", 0) == 0; };

    int32_t lastMoney = before.currentPlayerMoney;
    size_t writes = 0;
    int kills = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12 + 60 * startupMs / 1000);
    // The deadline bounds a slow machine's extra kills, never the first 20.
    for (; kills < 60 && (kills < 20 || std::chrono::steady_clock::now() < deadline); ++kills) {
        // The log gathers every run's lines.
        const size_t before = crashtest::CountLines(log, isWrite);
        const pid_t pid = SpawnWriter(dir, log);
        ASSERT_GT(pid, 0);
        int status = 0;
        if (kills % 4 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else {
            const size_t more = static_cast<size_t>(writesFirst(rng));
            const crashtest::Killed k = crashtest::KillAfterLines(pid, log, before + more, isWrite, thenUs(rng));
            ASSERT_TRUE(k.reached) << "no " << more << " writes:\n" << ReadText(log);
            status = k.status;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself:\n" << ReadText(log);

        // Complete lines only: the last one may have been cut by the kill.
        std::istringstream lines(ReadText(log));
        writes = 0;
        for (std::string line; std::getline(lines, line) && !lines.eof();) {
            std::istringstream words(line);
            std::string saved, name, hash;
            words >> saved >> name >> hash;
            ASSERT_EQ(saved, "saved") << "unexpected line from the writer: " << line;
            logged[name].insert(hash);
            ++writes;
        }

        for (const char* name : {"MainSaveLoad.dat", "QuarnCore.dat"}) {
            for (const std::string& file : {std::string(name), std::string(name) + ".bak"}) {
                if (!std::filesystem::exists(dir / file)) continue;
                const auto bytes = ReadBytes(dir / file);
                SCOPED_TRACE(file + " after kill " + std::to_string(kills));
                const std::string why = std::string(name) == "QuarnCore.dat" ? SaveLoadSystem::Check(bytes)
                                                                             : MainSaveLoad::Check(bytes);
                EXPECT_EQ(why, "");
                EXPECT_TRUE(logged[name].count(eng::Sha256Hex(bytes))) << "a state nobody logged";
            }
        }
        const auto mainBytes = ReadBytes(dir / "MainSaveLoad.dat");
        if (MainSaveLoad::Check(mainBytes).empty()) {
            const int32_t money = MainSaveLoad::Decode(mainBytes).currentPlayerMoney;
            EXPECT_GE(money, lastMoney) << "progress went back";
            lastMoney = money;
        }
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
        if (HasFailure()) break;
    }
    EXPECT_GE(kills, 20);
    EXPECT_GT(writes, static_cast<size_t>(kills)) << "the writer hardly wrote: the test would prove nothing";
    EXPECT_GT(lastMoney, before.currentPlayerMoney);

    // What the kills left loads quietly.
    eng::DataFolder::SetOverride(dir);
    testing::internal::CaptureStderr();
    MainSaveLoad::Load();
    SaveLoadSystem::Load();
    eng::SaveWriter::Default().Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(MainSaveLoad::instance->currentPlayerMoney, lastMoney);
    eng::DataFolder::SetOverride({});
    std::filesystem::remove_all(dir);
}

TEST(SaveCrash, AKillBeforeEachStepOfTheFirstWritesLeavesOnlyLoggedStates) {
    const auto dir = MakeTempFolder();
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    const auto log = dir / "writer.log", trace = dir / "trace.txt";
    MainSaveLoad before;
    before.currentPlayerMoney = 1000;
    const auto beforeBytes = before.Encode();
    std::set<std::string> logged = {eng::Sha256Hex(beforeBytes)}, loggedScore;
    // Enough steps for the load, the first saves of both files and their backups.
    constexpr long kSteps = 40;
    for (long k = 1; k <= kSteps; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        eng::SaveWriter::WriteFile(data / "MainSaveLoad.dat", beforeBytes);
        std::filesystem::remove(log);
        const pid_t pid = SpawnWriter(data, log, crashtest::TraceEnv(data, trace, k));
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << ReadText(log);
        for (const std::string& line : crashtest::CompleteLines(log)) {
            std::istringstream words(line);
            std::string saved, name, hash;
            words >> saved >> name >> hash;
            ASSERT_EQ(saved, "saved") << "unexpected line from the writer: " << line;
            (name == "QuarnCore.dat" ? loggedScore : logged).insert(hash);
        }
        for (const std::string file : {"MainSaveLoad.dat", "MainSaveLoad.dat.bak", "QuarnCore.dat", "QuarnCore.dat.bak"}) {
            if (!std::filesystem::exists(data / file)) continue;
            SCOPED_TRACE(file);
            const auto bytes = ReadBytes(data / file);
            const bool score = file.rfind("QuarnCore", 0) == 0;
            EXPECT_EQ(score ? SaveLoadSystem::Check(bytes) : MainSaveLoad::Check(bytes), "");
            EXPECT_TRUE((score ? loggedScore : logged).count(eng::Sha256Hex(bytes))) << "a state nobody logged";
        }
        EXPECT_TRUE(std::filesystem::exists(data / "MainSaveLoad.dat"));
        if (HasFailure()) break;
    }
    EXPECT_GE(logged.size(), 3u) << "the kills came before the writer wrote: the test would prove nothing";
    if (!HasFailure()) std::filesystem::remove_all(dir);
}
