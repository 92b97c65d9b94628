// The wallet on the shipped island: a gain counts up with a punch of the coin, a payment shows at
// once, the saved amount at start-up shows at once.
#include <gtest/gtest.h>

#include "island/money/MoneyManager.h"
#include "island/money/UI_Money.h"
#include "tests/payoff/PayoffFixture.h"

using namespace payofftest;

// Compares the money held by MoneyManager with what UI_Money shows for it: the label's text and
// the scale of the coin icon. Each test changes the money directly and looks at the label before
// and after stepping frames, with the automatic player off so that its dealings do not mix in.
// Both objects are reached through static instances, so the island must be launched before the
// helpers are used.
class WalletRoll : public ShippedIsland {
protected:
    void SetUp() override {
        ShippedIsland::SetUp();
        autoplay = false;
        Launch();
        Run(0.1);
    }
    // The tests need bare digits here: std::stoi would read "1,050" as 1.
    std::string Label() const { return UI_Money::instance->moneyText->text; }
    float CoinScale() const { return UI_Money::instance->coinIcon->localScale.x; }
};

TEST_F(WalletRoll, AGainCountsUpAndPunchesTheCoinAPaymentShowsAtOnce) {
    MoneyManager* wallet = MoneyManager::instance.Get();
    ASSERT_TRUE(UI_Money::instance->coinIcon);
    const int start = wallet->money;
    EXPECT_EQ(Label(), std::to_string(start)) << "the saved amount shows at once";

    wallet->AddMoney(60);
    EXPECT_EQ(wallet->money, start + 60) << "the wallet itself changes at once";
    EXPECT_EQ(Label(), std::to_string(start));
    // Run cuts to whole frames, so 0.07 s is 4 frames and the coin is caught in mid-punch.
    Run(0.07);
    EXPECT_GT(CoinScale(), 1.2f);
    // Ten frames after the gain, about 0.17 s, the roll must still be under way; the 24 frames of
    // the later Run must finish it.
    Run(0.1);
    const int mid = std::stoi(Label());
    EXPECT_GT(mid, start);
    EXPECT_LT(mid, start + 60) << "on its way";
    Run(0.4);
    EXPECT_EQ(Label(), std::to_string(start + 60));
    EXPECT_FLOAT_EQ(CoinScale(), 1.0f);

    wallet->DecreaseMoney(25);
    EXPECT_EQ(Label(), std::to_string(start + 35)) << "a payment shows at once";
}

TEST_F(WalletRoll, QuickGainsEndOnTheLastAmountAndNeverGrowTheCoin) {
    MoneyManager* wallet = MoneyManager::instance.Get();
    const int start = wallet->money;
    float biggest = 0;
    int last = start;
    bool neverDown = true;
    // Gains come 4 frames apart, sooner than a roll ends, so each one lands on a running roll; 12
    // * 6 gives the 72 expected below.
    for (int note = 0; note < 12; note++) {
        wallet->AddMoney(6);
        for (int f = 0; f < 4; f++) {
            w->Frame(kDt);
            biggest = std::max(biggest, CoinScale());
            const int now = std::stoi(Label());
            neverDown = neverDown && now >= last;
            last = now;
        }
    }
    EXPECT_TRUE(neverDown) << "the count only goes up while notes pay";
    // Overlapping punches must not add up: this is the largest scale seen in any of the 48 frames.
    EXPECT_LE(biggest, UI_Money::instance->punchScale + 1e-4f);
    Run(0.6);
    EXPECT_EQ(Label(), std::to_string(start + 72));
    // A payment in the middle of a roll stops it on the true amount.
    wallet->AddMoney(30);
    Run(0.1);
    wallet->DecreaseMoney(2);
    EXPECT_EQ(Label(), std::to_string(start + 100));
    // A roll left running would overwrite the label during these frames; 72 + 30 - 2 = 100 must
    // stay.
    Run(0.6);
    EXPECT_EQ(Label(), std::to_string(start + 100));
}
