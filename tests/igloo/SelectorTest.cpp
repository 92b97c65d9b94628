// The igloo type selector: its cards at start-up, purchases tapped on the open panel (skipping
// ahead, exact money, the owned card, a short wallet) and a restart after a purchase.
#include <gtest/gtest.h>

#include "tests/igloo/IgloFixture.h"

using namespace iglotest;
using eng::Vec3;

class Selector : public IgloTest {
protected:
    // A bought igloo of type `level` and `money` in the wallet.
    void StartWith(int money, int level = 0) {
        SaveIgloo(0, E_IgloStates::InService, level, 0, money);
        Start();
    }
    void OpenPanel() {
        ASSERT_TRUE(WalkTo(Pos("/IgloStation")));
        auto* panel = selector()->upgradeCanvas.Get();
        FramesUntil([&] { return panel->gameObject()->activeSelf() && panel->alpha >= 1; }, 120);
        ASSERT_FLOAT_EQ(panel->alpha, 1);
    }
    bool Shown(int card) const { return Card(card)->activeSelf(); }
    float Scale(int card) const { return Card(card)->transform()->localScale.x; }
    // The shown level's top block: at ground height right after a reveal starts.
    float TopBlockHeight(int lvl) const { return structure(lvl)->buildCubes[0]->transform()->position().y; }
};

TEST_F(Selector, StartUpBuildsACardPerTypeAndSelectsTheOwnedOne) {
    StartWith(10);
    ASSERT_EQ(selector()->instantiatedCards.size(), 3u);
    EXPECT_EQ(selector()->selectedIndex, 0);
    const char* prices[] = {"Owned", "50$", "120$"};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Shown(i));
        EXPECT_EQ(CardLabel(i, "Price"), prices[i]);
        EXPECT_EQ(CardLabel(i, "Level"), std::to_string(i + 1));
        EXPECT_EQ(Card(i)->transform()->Find("Icon")->gameObject()->GetComponent<eng::Image>()->sprite,
                  "igloo-" + std::to_string(i));
        EXPECT_EQ(selector()->instantiatedCards[static_cast<size_t>(i)]->parentSelectManager.Get(), selector());
    }
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(0), 1.1f);
    EXPECT_FLOAT_EQ(Scale(1), 1);
    EXPECT_EQ(Presets(eng::HapticPreset::SoftImpact), 1u);
    EXPECT_FALSE(selector()->upgradeCanvas->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(selector()->upgradeCanvas->alpha, 0);
    EXPECT_EQ(selector()->meshRoot->rotation(), eng::Identity());
    EXPECT_FALSE(Go("/Canvas/Templates/IgloCard")->activeInHierarchy()) << "the template stays put";
}

TEST_F(Selector, SkippingAheadHidesEveryEarlierCardAndTakesOnlyThatPrice) {
    StartWith(200);
    OpenPanel();
    const float top = TopBlockHeight(2);
    Tap(Card(2));
    EXPECT_EQ(wallet()->money, 80);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(CardLabel(2, "Price"), "Owned");
    EXPECT_EQ(selector()->selectedIndex, 2);
    EXPECT_EQ(iglo()->currentLevel, 2);
    for (int i = 0; i < 3; i++) EXPECT_EQ(level(i)->gameObject()->activeSelf(), i == 2) << i;
    // The new level plays its reveal (after a frame) and is full.
    Frames(1);
    EXPECT_LT(TopBlockHeight(2), top);
    EXPECT_NEAR(structure(2)->CurrentHealthPercent(), 1, 1e-5f);
    Frames(30);
    EXPECT_FLOAT_EQ(TopBlockHeight(2), top);
    EXPECT_FLOAT_EQ(Scale(2), 1.1f);
    EXPECT_EQ(visitors()->currentMaxCustomerCount, 4);

    // The type and the price paid are in the file together.
    const MainSaveLoad file = ReadSaveFile();
    EXPECT_EQ(IgloRecord(file)->currentLevel, 2);
    EXPECT_EQ(file.currentPlayerMoney, 80);
}

TEST_F(Selector, ExactMoneyBuysTheTypeAndLeavesNothing) {
    StartWith(50);
    OpenPanel();
    Tap(Card(1));
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(iglo()->currentLevel, 1);
    EXPECT_FALSE(Shown(0));
}

TEST_F(Selector, TheOwnedCardTakesNothing) {
    StartWith(100, 1);
    OpenPanel();
    const size_t rigid = Presets(eng::HapticPreset::RigidImpact);
    const size_t soft = Presets(eng::HapticPreset::SoftImpact);
    // Owned and payable: the rigid preset, nothing taken, nothing switched.
    Tap(Card(1));
    EXPECT_EQ(wallet()->money, 100);
    EXPECT_EQ(Presets(eng::HapticPreset::RigidImpact), rigid + 1);
    EXPECT_EQ(Presets(eng::HapticPreset::SoftImpact), soft);
    EXPECT_EQ(iglo()->currentLevel, 1);

    // Owned but not payable (or any type the wallet cannot pay): nothing at all.
    wallet()->DecreaseMoney(70);
    for (int card : {1, 2}) {
        Tap(Card(card));
        EXPECT_EQ(wallet()->money, 30) << card;
        EXPECT_EQ(Presets(eng::HapticPreset::RigidImpact), rigid + 1) << card;
        EXPECT_EQ(Presets(eng::HapticPreset::SoftImpact), soft) << card;
        EXPECT_EQ(iglo()->currentLevel, 1) << card;
        EXPECT_TRUE(Shown(2));
    }
}

TEST_F(Selector, ARestartAfterAPurchaseRestoresTheTypeWithoutChargeOrReveal) {
    StartWith(200);
    OpenPanel();
    Tap(Card(2));
    ASSERT_EQ(wallet()->money, 80);
    const size_t soft = Presets(eng::HapticPreset::SoftImpact);
    Restart();
    EXPECT_EQ(wallet()->money, 80);
    EXPECT_EQ(iglo()->currentLevel, 2);
    EXPECT_EQ(selector()->selectedIndex, 2);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(CardLabel(2, "Price"), "Owned");
    const float top = TopBlockHeight(2);
    Frames(10);
    EXPECT_FLOAT_EQ(TopBlockHeight(2), top) << "no reveal at start-up";
    EXPECT_FLOAT_EQ(Scale(2), 1.1f);
    EXPECT_EQ(Presets(eng::HapticPreset::SoftImpact), soft + 1) << "the owned card's, once";
}
