// The real game as a child process for the crash tests: started with its stderr in a file, killed
// at will, and what it left read back.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/SceneLoader.h"

extern char** environ;

namespace crashtest {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const fs::path& p) {
    const auto bytes = ReadBytes(p);
    return {bytes.begin(), bytes.end()};
}

// The lines of a log that a kill did not cut: the last one counts only if its newline was written.
inline std::vector<std::string> CompleteLines(const fs::path& log) {
    std::istringstream in(ReadText(log));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line) && !in.eof();) out.push_back(line);
    return out;
}

// Starts the game with `args`, its stdout dropped and its stderr written to `log`, with `env`
// ("NAME=value") added to the environment; -1 if it could not.
inline pid_t SpawnGame(const std::vector<std::string>& args, const fs::path& log, std::vector<std::string> env = {}) {
    static const std::string exe = ICE_BINARY_DIR "/ice-island";
    std::vector<std::string> all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) {
        const std::string_view var(*e);
        bool replaced = false;
        for (const auto& x : env) replaced |= var.substr(0, var.find('=') + 1) == std::string_view(x).substr(0, x.find('=') + 1);
        if (!replaced) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The environment that preloads the file-step tracer (tests/crash/FsTrace.cc) watching `folder`:
// its trace goes to `trace`, and with `killAt` > 0 the process is killed right before that step.
inline std::vector<std::string> TraceEnv(const fs::path& folder, const fs::path& trace, long killAt = 0) {
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + ICE_FSTRACE_LIB,
                                    "ICE_FSTRACE_DIR=" + folder.lexically_normal().string(), "ICE_FSTRACE_LOG=" + trace.string(),
                                    "ICE_FSTRACE_KILL_AT=" + std::to_string(killAt),
                                    // A sanitised game wants its runtime first; the tracer has none of its own.
                                    "ASAN_OPTIONS=verify_asan_link_order=0"};
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan) env.back() += std::string(":") + asan;
    return env;
}

// Starts the game, lets it run `ms` of wall time and kills it (SIGKILL): the wait status, or -1
// if it could not start.
inline int RunAndKill(const std::vector<std::string>& args, const fs::path& log, int ms) {
    const pid_t pid = SpawnGame(args, log);
    if (pid <= 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// How many complete lines of `log` `counts` accepts.
template <class Counts>
size_t CountLines(const fs::path& log, Counts counts) {
    size_t n = 0;
    for (const std::string& line : CompleteLines(log)) n += counts(line) ? 1 : 0;
    return n;
}

// Kills `pid` (SIGKILL) once its log holds `lines` complete lines that `counts` accepts, `thenUs`
// microseconds later: a kill moment set by what the process did, so the same seed gives the same
// kills however loaded the machine is. The wait status and whether the lines came: a process that
// ends first, or takes more than `limitS` seconds, is killed or reaped with `reached` false.
struct Killed {
    int status = 0;
    bool reached = false;
};
template <class Counts>
Killed KillAfterLines(pid_t pid, const fs::path& log, size_t lines, Counts counts, int thenUs, int limitS = 120) {
    Killed k;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitS);
    while (::waitpid(pid, &k.status, WNOHANG) == 0) {
        if (CountLines(log, counts) >= lines) {
            k.reached = true;
            std::this_thread::sleep_for(std::chrono::microseconds(thenUs));
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (::waitpid(pid, &k.status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &k.status, 0);
    } else {
        k.reached = false;  // it ended by itself
    }
    return k;
}

// Starts the game and kills it as KillAfterLines does; status -1 if it could not start.
template <class Counts>
Killed SpawnAndKillAfterLines(const std::vector<std::string>& args, const fs::path& log, size_t lines, Counts counts,
                              int thenUs) {
    const pid_t pid = SpawnGame(args, log);
    if (pid <= 0) return Killed{-1, false};
    return KillAfterLines(pid, log, lines, counts, thenUs);
}

// A test that plays the island in a child process: a fresh folder for its saves (`data`) and its
// stderr (`log`), kept when the test fails so the remains can be read.
struct GameFolderTest : ::testing::Test {
    fs::path dir, data, log;

    void SetUp() override {
        if (!fs::exists(eng::AssetsRoot() / "scenes/island.json")) GTEST_SKIP() << "no island scene to play";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(testing::TempDir()) / ("ice-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        data = dir / "data";
        fs::create_directories(data);
        log = dir / "stderr.txt";
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    // The island headless on `data`, then `more` split at spaces.
    std::vector<std::string> IslandArgs(std::vector<std::string> first, const std::string& more) const {
        for (const char* a : {"--headless", "--scene", "island", "--data-dir"}) first.push_back(a);
        first.push_back(data.string());
        std::istringstream words(more);
        for (std::string w; words >> w;) first.push_back(w);
        return first;
    }
};

}  // namespace crashtest
