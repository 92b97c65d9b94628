// Effects the island scene places for the player to see: the coins that fly when money is won, and
// the listener that takes the MAX label off the stack once the carrying capacity is raised.
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "island/buildings/UI_Max.h"
#include "island/money/CoinBurst.h"
#include "island/money/CoinFX.h"
#include "island/money/CoinSpawner.h"
#include "island/money/MoneyManager.h"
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

}  // namespace
