// Money reads one way everywhere, and a price out of reach has its own colour.
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "island/buildings/Unlocker.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyStyle.h"
#include "tests/guide/GuideFixture.h"

namespace {

TEST(MoneyStyle, PriceColourAgainstTheWallet) {
    struct Case {
        int price, wallet;
        bool affordable;
    } cases[] = {{20, 19, false}, {20, 20, true}, {20, 500, true}, {0, 0, true}, {120, -3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " against " << c.wallet);
        EXPECT_EQ(MoneyStyle::PriceColor(c.price, c.wallet) == MoneyStyle::kAffordable, c.affordable);
    }
    EXPECT_NE(MoneyStyle::kAffordable, MoneyStyle::kUnaffordable);
}

TEST(MoneyStyle, LabelIsTheCoinThenTheNumber) {
    const auto runs = eng::Text::ParseRuns(MoneyStyle::Label(120));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].kind, eng::TextRun::Kind::Sprite);
    EXPECT_EQ(runs[0].spriteIndex, 0);
    EXPECT_EQ(runs[1].text, "120");
}

using ZonePrice = guidetest::GuideIsland;

// A zone board's price follows the wallet while the player is elsewhere, not only while paying.
TEST_F(ZonePrice, TakesTheUnaffordableColourWhileTheWalletIsShort) {
    Launch();
    auto* zone = Get<Unlocker>("/Mines/Mine1/Zone");
    auto* wallet = MoneyManager::instance.Get();
    ASSERT_TRUE(zone && zone->unlockerText && wallet);
    const int price = zone->Target()->GetCurrentMoneyAmount();
    for (int money : {price - 1, price, 0, price + 50}) {
        SCOPED_TRACE(money);
        wallet->money = money;
        Frames(1);
        EXPECT_EQ(zone->unlockerText->color == MoneyStyle::kUnaffordable, money < price);
    }
}

}  // namespace
