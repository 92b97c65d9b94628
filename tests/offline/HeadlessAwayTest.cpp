// The app after a long pause: a headless run pays the time away since the last run (ICE_NOW sets the
// clock), says so in its report, and the game's own player collects it from the panel.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "island/offline/AwayRecord.h"

namespace fs = std::filesystem;

namespace {

struct AppRun {
    int code = -1;
    nlohmann::json game;
};

class HeadlessAway : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("ice-away-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    AppRun Play(int64_t now, const std::string& args) {
        const fs::path report = dir / "report.json";
        const std::string cmd = "ICE_NOW=" + std::to_string(now) + " '" ICE_BINARY_DIR "/ice-island' --headless --scene island " +
                                args + " --data-dir '" + (dir / "data").string() + "' --report '" + report.string() +
                                "' >/dev/null 2>'" + (dir / "stderr.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        AppRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(report);
        r.game = nlohmann::json::parse(in, nullptr, false).value("game", nlohmann::json::object());
        return r;
    }
    offline::AwayRecord OnDisk() const {
        std::ifstream in(dir / "data" / offline::AwayRecord::kFileName, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return offline::AwayRecord::Decode(bytes).value_or(offline::AwayRecord{});
    }
};

TEST_F(HeadlessAway, ARunAnHourLaterReportsAndCollectsWhatTheIslandEarned) {
    constexpr int64_t kT = 1'800'000'000;
    const AppRun first = Play(kT, "--autoplay --seconds 240");
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.game.value("offlineEarned", -1), 0);
    const offline::AwayRecord measured = OnDisk();
    ASSERT_GT(measured.notesPerSecond, 0) << "four minutes of play drop notes";

    // Without a player nobody taps: the sum is reported and waits in the file.
    const AppRun idle = Play(kT + 3600, "--seconds 1");
    ASSERT_EQ(idle.code, 0);
    const int64_t earned = offline::AwayEarnings(3600, measured.notesPerSecond);
    EXPECT_GT(earned, 0);
    EXPECT_EQ(idle.game.value("offlineEarned", -1), earned);
    EXPECT_EQ(OnDisk().pending, earned);
    const int walletBefore = idle.game.value("money", -1);

    // The game's own player collects it at once; the same moment again pays nothing new.
    const AppRun collect = Play(kT + 3600, "--autoplay --frames 10");
    ASSERT_EQ(collect.code, 0);
    EXPECT_EQ(collect.game.value("offlineEarned", -1), 0);
    EXPECT_EQ(OnDisk().pending, 0);
    EXPECT_EQ(collect.game.value("money", -1), walletBefore + earned);
}

}  // namespace
