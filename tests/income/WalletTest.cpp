// The wallet at the top of its range: whatever brings money in (a note, key A, a refund) fills it to
// the largest int and no further, the save keeps it full, and a restart finds it full.
#include <limits>

#include "island/level/IslandStats.h"
#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

class Wallet : public Income {};

constexpr int kFull = std::numeric_limits<int>::max();

TEST_F(Wallet, MoneyComingInStopsAtTheLargestIntAndTheSaveKeepsIt) {
    struct Case {
        const char* name;
        int before;
        std::function<void(MoneyManager&)> bringIn;
        int after;
    };
    // As a note pays: counted, then credited.
    const auto note = [](MoneyManager& m) {
        IslandStats::NoteCredited();
        m.AddMoney(MoneyUiMovement::kNoteValue);
    };
    const auto refund = [](MoneyManager& m) { m.DecreaseMoney(-50); };
    const Case cases[] = {
        {"a note short of full", kFull - 4, note, kFull},
        {"a note into a full wallet", kFull, note, kFull},
        {"a refund", kFull - 10, refund, kFull},
        {"a refund of the most an int holds", 0, [](MoneyManager& m) { m.DecreaseMoney(std::numeric_limits<int>::min()); },
         kFull},
        {"a note well below full", 100, note, 106},
        {"a payment", 100, [](MoneyManager& m) { m.DecreaseMoney(40); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareSave({}, c.before);
        Start();
        ASSERT_EQ(wallet()->money, c.before);
        c.bringIn(*wallet());
        EXPECT_EQ(wallet()->money, c.after);
        EXPECT_EQ(ReadSaveFile().currentPlayerMoney, c.after);
        const IslandStats::Ledger& books = IslandStats::Of().ledger();
        EXPECT_EQ(books.walletAtStart + MoneyUiMovement::kNoteValue * books.notesCredited + books.moneyGiven -
                      books.moneySpent - books.moneyOverflowed,
                  wallet()->money)
            << "the books see what did not fit";
        Restart();
        EXPECT_EQ(wallet()->money, c.after) << "the restart finds the wallet as it was";
    }
}

TEST_F(Wallet, KeyAFillsAFullWalletNoFurther) {
    PrepareSave({}, kFull - 3);
    Start();
    w->onInput = [] {
        eng::Input::BeginFrame();
        eng::Input::SetKey("A", true);
    };
    Frames(1);
    EXPECT_EQ(wallet()->money, kFull);
    EXPECT_EQ(IslandStats::Of().ledger().moneyGiven, 3) << "the gift is what went in";
    Frames(1);  // still held: no second press
    w->onInput = [] {
        eng::Input::BeginFrame();
        eng::Input::SetKey("A", false);
    };
    Frames(1);
    w->onInput = [] {
        eng::Input::BeginFrame();
        eng::Input::SetKey("A", true);
    };
    Frames(1);
    EXPECT_EQ(wallet()->money, kFull);
    EXPECT_EQ(ReadSaveFile().currentPlayerMoney, kFull);
}

}  // namespace
