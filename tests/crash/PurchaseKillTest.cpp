// The island's first purchases, killed right after each write of the island save in turn: whatever
// file a kill leaves, every coin that left the wallet is in a building's paid amount, so a purchase
// and its payment always land together.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "island/money/MoneyUiMovement.h"
#include "island/save/MainSaveLoad.h"
#include "tests/crash/GameProcess.h"

namespace fs = std::filesystem;
using namespace crashtest;

namespace {

// What the island is worth in a file: the wallet, the notes its depots owe the player, and what was
// paid into every building so far (its price less its remaining cost; the prices are the same in
// every file, so they are left out). Until the first level is bought, this only grows, by a note's
// value for each note dropped; a payment that reached the file without its building (or the
// reverse) shifts it by the coins paid, which the zone pays one at a time here.
struct Books {
    int64_t worth = 0;
    int64_t money = 0;
    int64_t purchases = 0;
    int64_t records = 0;
    bool levels = false;  // an upgrade bought: its price went out of the file's sight

    static Books Of(const MainSaveLoad& s) {
        Books b;
        b.money = s.currentPlayerMoney;
        b.worth = s.currentPlayerMoney;
        b.levels = s.stackUpgradeLevel != 1 || s.speedUpgradeLevel != 1;
        auto each = [&](const auto& list, auto&& f) {
            if (list)
                for (const auto& r : *list) {
                    b.worth -= r.remainingCost;
                    b.purchases += r.remainingCost <= 0;
                    b.records++;
                    f(r);
                }
        };
        const int64_t note = MoneyUiMovement::kNoteValue;
        each(s.igloReferences, [&](const auto& r) {
            b.worth += note * r.spawnedMoneyCount;
            b.levels |= r.currentLevel != 0;
        });
        each(s.iceMineReferences, [&](const auto& r) { b.levels |= r.speedLevel != 1 || r.storageLevel != 1; });
        each(s.penguinRockReferences, [&](const auto& r) { b.worth += note * r.spawnedMoneyCount; });
        each(s.iceDockReferences, [&](const auto& r) { b.worth += note * r.spawnedMoneyCount; });
        return b;
    }
};

bool ChangesDisk(const std::string& op, const std::string& mode) {
    return (op == "open" && mode == "w") || op == "write" || op == "fsync" || op == "rename" || op == "link" ||
           op == "unlink";
}

struct PurchaseKill : GameFolderTest {
    fs::path trace;
    void SetUp() override {
        GameFolderTest::SetUp();
        trace = dir / "trace.txt";
    }
    std::vector<std::string> Args() const { return IslandArgs({"--seed", "1"}, "--autoplay --seconds 40 --wait-saves"); }
    int Run(long killAt) {
        fs::remove_all(data);
        fs::create_directories(data);
        fs::remove(trace);
        const pid_t pid = SpawnGame(Args(), log, TraceEnv(data, trace, killAt));
        if (pid <= 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

}  // namespace

TEST_F(PurchaseKill, AKillAfterAnyWriteFindsEachPaymentInTheWalletAndTheBuildingTogether) {
    // One run left alone: the step right after each publishing rename of the island save.
    int status = Run(0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
    std::vector<long> afterWrites;
    long step = 0;
    for (const std::string& line : CompleteLines(trace)) {
        std::istringstream words(line);
        std::string op, a, b, c;
        words >> op >> a >> b >> c;
        if (!ChangesDisk(op, b)) continue;
        ++step;
        if (op == "rename" && fs::path(b).filename() == MainSaveLoad::kFileName) afterWrites.push_back(step + 1);
    }
    // The first purchases (a mine, then an igloo) are paid over the first writes. Each save waits for
    // the disk, so no burst is folded into one write and every run makes these same writes.
    ASSERT_GE(afterWrites.size(), 10u) << ReadText(trace);
    afterWrites.resize(std::min<size_t>(afterWrites.size(), 30));

    std::optional<int64_t> start;  // the worth of the first file with the buildings' records
    std::set<int64_t> moneySeen;
    int64_t mostPurchases = 0;
    for (long k : afterWrites) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        status = Run(k);
        // A run folds a burst of saves into fewer writes as the machine's load has it: it may end
        // by itself before the step it was to be killed at.
        const bool ranOut = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || ranOut) << ReadText(log);
        const auto bytes = ReadBytes(data / MainSaveLoad::kFileName);
        ASSERT_EQ(MainSaveLoad::Check(bytes), "");
        const Books left = Books::Of(MainSaveLoad::Decode(bytes));
        if (left.records == 0 || left.levels) continue;  // before the registries; past the first level
        if (!start) start = left.worth;
        const int64_t grown = left.worth - *start;
        EXPECT_TRUE(grown >= 0 && grown % MoneyUiMovement::kNoteValue == 0)
            << "the island's worth moved by " << grown << ": money " << left.money << " after " << left.purchases
            << " purchases";
        moneySeen.insert(left.money);
        mostPurchases = std::max(mostPurchases, left.purchases);
        if (HasFailure() || ranOut) break;
    }
    // The kills fell amid purchases: wallets after payments, and at least one thing bought.
    EXPECT_GE(moneySeen.size(), 3u) << "the kills missed the purchases: the test would prove nothing";
    EXPECT_GE(mostPurchases, 1);
    RecordProperty("wallets", static_cast<int>(moneySeen.size()));
}
