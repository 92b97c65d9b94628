// Effects the island scene places for the player to see: the coins that fly when money is won, the
// listener that takes the MAX label off the stack once the carrying capacity is raised, and the
// price of more room under that label.
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "island/buildings/UI_Buy.h"
#include "island/buildings/UI_Max.h"
#include "island/money/CoinBurst.h"
#include "island/money/CoinFX.h"
#include "island/money/CoinSpawner.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyStyle.h"
#include "island/player/StackManager.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "tests/guide/GuideFixture.h"

namespace {

using guidetest::GuideIsland;
using Quarn::GenericSystems::CoinFX;

class PlacedEffects : public GuideIsland {};

TEST_F(PlacedEffects, CollectingWhatTheIslandEarnedSendsCoinsFromTheButtonToTheWalletsCoin) {
    Launch();
    auto* burst = Get<CoinBurst>("/UI/CoinBurst");
    ASSERT_TRUE(burst && Quarn::GenericSystems::CoinSpawner::instance);
    Go("/UI/WelcomeBack/Panel")->SetActive(true);
    Frames(1);
    auto* button = Get<eng::Button>("/UI/WelcomeBack/Panel/Collect");
    const eng::Vec2 from = button->GetComponent<eng::RectTransform>()->GetScreenRect().center();
    const eng::Vec3 wallet = Go("/UI/Money/Coin")->transform()->position();
    const int money = MoneyManager::instance->money;
    button->Press();
    auto flying = [&] {
        std::vector<CoinFX*> coins;
        for (CoinFX* c : w->FindObjectsOfType<CoinFX>())
            if (c->gameObject()->activeInHierarchy()) coins.push_back(c);
        return coins;
    };
    ASSERT_EQ(flying().size(), static_cast<size_t>(burst->coins));
    for (CoinFX* c : flying()) {
        EXPECT_NEAR(c->transform()->position().x, from.x, 1) << "out of the button";
        EXPECT_NEAR(c->transform()->position().y, from.y, 1);
    }
    // They burst, then fly to the wallet's coin and go; the wallet gets no more than the button paid.
    float nearest = 1e9f;
    const int frames = FramesUntil([&] {
        for (CoinFX* c : flying()) nearest = std::min(nearest, glm::distance(c->transform()->position(), wallet));
        return flying().empty();
    }, 60 * 3);
    EXPECT_LT(frames, 60 * 3) << "the coins are gone within their flight";
    EXPECT_LT(nearest, 30) << "at the wallet's coin";
    EXPECT_EQ(MoneyManager::instance->money, money);
}

TEST_F(PlacedEffects, RaisingTheCarryingCapacityTakesTheMaxBoardOffAFullStackAtOnce) {
    Launch();
    auto* capacity = Get<CounterScriptableObject>("/Assets/CapacityCounter");
    StackManager* stack = StackManager::instance.Get();
    ASSERT_TRUE(capacity && stack);
    eng::GameObject* board = Go("/Player/MaxBoard");
    ASSERT_TRUE(board->GetComponent<UI_Max>()) << "the board is the island's MAX label";
    // The board as a full stack shows it; the stack itself holds room to spare once raised.
    stack->UnhideMaxUi();
    ASSERT_TRUE(board->activeSelf());
    capacity->SetLevelIndex(capacity->LevelIndex() + 1);
    EXPECT_FALSE(board->activeSelf()) << "the MAX board went with the new room";
}

TEST_F(PlacedEffects, TheMaxBoardShowsWhatMoreRoomCostsUntilTheRoomIsAtItsTop) {
    Launch();
    auto* capacity = Get<CounterScriptableObject>("/Assets/CapacityCounter");
    ASSERT_TRUE(capacity && StackManager::instance);
    eng::GameObject* tag = Go("/Player/MaxBoard/Upgrade");
    ASSERT_TRUE(tag->GetComponent<UI_Buy>()) << "the tag is the island's price label";
    auto* price = tag->GetComponent<eng::Text>();
    // Start-up wrote the saved level, so a full stack's board already says the price.
    EXPECT_EQ(price->text, MoneyStyle::Label(capacity->_cost));
    StackManager::instance->UnhideMaxUi();
    ASSERT_TRUE(tag->activeInHierarchy());

    // Its colour follows the wallet while it shows.
    struct Case {
        int money;
        eng::Color color;
    };
    for (const Case& c : {Case{capacity->_cost - 1, MoneyStyle::kUnaffordable}, Case{capacity->_cost, MoneyStyle::kAffordable}}) {
        SCOPED_TRACE(c.money);
        MoneyManager::instance->money = c.money;
        Frames(1);
        EXPECT_EQ(price->color.r, c.color.r);
        EXPECT_EQ(price->color.g, c.color.g);
    }

    // One level below the top there is still room to buy; at the top the tag goes for good.
    capacity->SetLevelIndex(capacity->maxValue - 1);
    EXPECT_TRUE(tag->activeSelf());
    EXPECT_EQ(price->text, MoneyStyle::Label(capacity->_cost));
    capacity->SetLevelIndex(capacity->maxValue);
    StackManager::instance->UnhideMaxUi();
    EXPECT_TRUE(Go("/Player/MaxBoard")->activeSelf());
    EXPECT_FALSE(tag->activeSelf()) << "nothing left to buy";
}

TEST_F(PlacedEffects, AStackSavedAtItsTopStartsWithoutThePriceOfMoreRoom) {
    PrepareSave([](MainSaveLoad& s) { s.stackUpgradeLevel = 8; });
    Launch();
    auto* capacity = Get<CounterScriptableObject>("/Assets/CapacityCounter");
    ASSERT_EQ(capacity->maxValue, 8) << "the save above holds the top level";
    ASSERT_EQ(capacity->LevelIndex(), 8);
    StackManager::instance->UnhideMaxUi();
    EXPECT_TRUE(Go("/Player/MaxBoard")->activeSelf());
    EXPECT_FALSE(Go("/Player/MaxBoard/Upgrade")->activeSelf());
}

}  // namespace
