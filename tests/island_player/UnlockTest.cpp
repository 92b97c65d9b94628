// Buying in place: the zone's start, the pace and cuts of its payments, leaving and coming back,
// what a restart finds mid-purchase and after it, free things, and the reveal links.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Tween.h"
#include "tests/island_player/IslandFixture.h"

using namespace iptest;

class Unlock : public Island {
protected:
    std::string Price() const { return Label("/Mine/Zone/Marker/Board/Price"); }
    float Fill() const { return Go("/Mine/Zone/Marker/Board/Fill")->GetComponent<eng::Image>()->fillAmount; }
    bool Shown(const char* path) const { return Go(path)->activeInHierarchy(); }
    void WithMoney(int money) {
        Start([money](MainSaveLoad& r) { r.currentPlayerMoney = money; });
    }
};

TEST_F(Unlock, ZoneStartsWithThePriceShownAndTheThingAsleep) {
    WithMoney(26);
    Frames(1);
    EXPECT_TRUE(Shown("/Mine/Zone"));
    EXPECT_EQ(Price(), "1000");
    EXPECT_EQ(Fill(), 0);
    EXPECT_FALSE(Shown("/Mine/Hidden"));
    EXPECT_FALSE(Go("/Mine")->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_FALSE(Go("/Mine/Hidden/Body")->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_TRUE(Go("/Mine/Zone")->GetComponent<eng::BoxCollider>()->enabled());
    const eng::Vec3 flat = eng::ToEuler(Go("/Mine/Zone/Marker")->transform()->rotation());
    EXPECT_NEAR(flat.x, 90, 1e-3f);
    EXPECT_FALSE(Shown("/Next"));
}

TEST_F(Unlock, SpendAmountIsAboutTheRestOverThreeQuartersOfASecond) {
    WithMoney(26);
    Frames(1);
    struct Case {
        int remaining, amount;
    };
    for (Case c : {Case{1000, 22}, Case{30, 1}, Case{45, 1}, Case{90, 2}, Case{0, 1}}) {
        thing()->remainingCost = c.remaining;
        zone()->SetBuySpeed();
        EXPECT_EQ(zone()->spendAmount, c.amount) << c.remaining;
        EXPECT_EQ(zone()->spendSpeed, static_cast<float>(c.remaining));
    }
}

TEST_F(Unlock, StandingStillPays22AFrameAndTheLastPaymentIsCut) {
    WithMoney(5000);
    Frames(1);
    WalkIntoZone();
    EXPECT_EQ(zone()->spendAmount, 22);
    const int64_t released = eng::Time::frameCount();
    FramesUntil([&] { return thing()->bought > 0; });

    std::vector<int> expected(45, 22);
    expected.push_back(10);
    EXPECT_EQ(thing()->payments, expected);
    // Half a second of standing still first, then one payment in every frame.
    const auto& at = thing()->paymentFrames;
    ASSERT_EQ(at.size(), expected.size());
    EXPECT_GE(at.front() - released, 30);
    EXPECT_LE(at.front() - released, 32);
    for (size_t i = 1; i < at.size(); i++) EXPECT_EQ(at[i], at[i - 1] + 1) << i;

    // Closed in the frame of the last payment: the thing is up, the zone gone.
    EXPECT_EQ(eng::Time::frameCount(), at.back());
    EXPECT_EQ(thing()->bought, 1);
    EXPECT_FALSE(Shown("/Mine/Zone"));
    EXPECT_TRUE(Shown("/Mine/Hidden"));
    EXPECT_TRUE(Go("/Mine")->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_TRUE(Go("/Mine/Hidden/Body")->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_EQ(Fill(), 1);
    EXPECT_EQ(Price(), "0");
    EXPECT_EQ(wallet()->money, 4000);
    EXPECT_EQ(Label("/Canvas/Money"), "4000");
    EXPECT_EQ(sounds->Count("zone_paid"), 1u);

    // The soft haptic while paying: regularly, never twice within 0.1 s.
    std::vector<int64_t> soft;
    for (auto& r : haptics->requests)
        if (r.preset == eng::HapticPreset::SoftImpact) soft.push_back(r.frame);
    EXPECT_GE(soft.size(), 6u);
    for (size_t i = 1; i < soft.size(); i++) EXPECT_GE(soft[i] - soft[i - 1], 6) << i;

    // The reveal link and the one it lists open; the next one down stays for its own purchase.
    EXPECT_TRUE(Shown("/Next"));
    EXPECT_TRUE(Shown("/Next2"));
    EXPECT_FALSE(Shown("/Far"));

    // A restart finds it bought: no zone, no second OnBuy, the island opened as far as before.
    Start();
    Frames(2);
    EXPECT_FALSE(Shown("/Mine/Zone"));
    EXPECT_TRUE(Shown("/Mine/Hidden"));
    EXPECT_TRUE(Go("/Mine/Hidden/Body")->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_EQ(thing()->bought, 0);
    EXPECT_TRUE(Shown("/Next"));
    EXPECT_TRUE(Shown("/Next2"));
    EXPECT_EQ(wallet()->money, 4000);
}

TEST_F(Unlock, ASmallWalletPaysWhatItHasAndStops) {
    WithMoney(50);
    Frames(1);
    WalkIntoZone();
    Frames(120);
    EXPECT_EQ(thing()->payments, (std::vector<int>{22, 22, 6}));
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(Price(), "950");
    EXPECT_NEAR(Fill(), 0.05f, 1e-6f);
    EXPECT_EQ(zone()->spendAmount, 6);
    EXPECT_EQ(thing()->bought, 0);
    EXPECT_TRUE(Shown("/Mine/Zone"));
}

// The wallet's write carries the thing's remaining amount: at every payment the file holds a
// state in which no money was lost or made, and a restart mid-purchase finds that state.
TEST_F(Unlock, RestartMidPurchaseKeepsEveryPaidCoin) {
    WithMoney(50);
    Frames(1);
    size_t seen = 0;
    int checked = 0;
    world->onFrameEnd = [&] {
        if (thing()->payments.size() == seen) return;
        seen = thing()->payments.size();
        MainSaveLoad file = ReadSaveFile();
        const int remaining = BuildingRegistry::FindById(file.iceMineReferences, "mine-1")->remainingCost;
        EXPECT_EQ(file.currentPlayerMoney + (1000 - remaining), 50) << "after payment " << seen;
        EXPECT_EQ(remaining, thing()->remainingCost);
        checked++;
    };
    WalkIntoZone();
    Frames(120);
    world->onFrameEnd = nullptr;
    ASSERT_EQ(checked, 3);

    Start();
    Frames(1);
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(Label("/Canvas/Money"), "0");
    EXPECT_EQ(thing()->remainingCost, 950);
    EXPECT_EQ(Price(), "950");
    EXPECT_NEAR(Fill(), 0.05f, 1e-6f);
    EXPECT_TRUE(Shown("/Mine/Zone"));
}

TEST_F(Unlock, LeavingStopsAndComingBackPaysWithoutANewWait) {
    WithMoney(5000);
    Frames(1);
    WalkIntoZone();
    FramesUntil([&] { return thing()->payments.size() >= 5; });
    Frames(30);
    EXPECT_NEAR(Go("/Mine/Zone/Marker/Board")->transform()->localScale.x, 1.25f, 1e-4f);

    // Moving inside the zone pauses the payments, walking out stops them.
    input.axes = {0, -1};
    const size_t before = thing()->payments.size();
    Frames(2);
    const size_t moving = thing()->payments.size();
    EXPECT_LE(moving, before + 1);
    WalkOutOfZone();
    EXPECT_FALSE(zone()->enabledMoneyDecrease);
    const size_t outside = thing()->payments.size();
    Frames(40);
    EXPECT_EQ(thing()->payments.size(), outside);
    EXPECT_NEAR(Go("/Mine/Zone/Marker/Board")->transform()->localScale.x, 1, 1e-4f);

    const int remaining = thing()->remainingCost;
    WalkIntoZone();
    EXPECT_EQ(zone()->spendAmount, std::max(1, remaining / 45));
    const int64_t released = eng::Time::frameCount();
    FramesUntil([&] { return thing()->payments.size() > outside; });
    EXPECT_LE(eng::Time::frameCount() - released, 3);
    EXPECT_EQ(thing()->payments.back(), zone()->spendAmount);
    FramesUntil([&] { return thing()->bought > 0; });
    EXPECT_EQ(wallet()->money, 4000);
}

TEST_F(Unlock, FreeThingCountsAsBoughtAndItsBarIsFull) {
    Start([this](MainSaveLoad& r) {
        BuildingRegistry::FindById(r.iceMineReferences, "mine-1")->remainingCost = 0;
        thing()->price = 0;
    });
    Frames(2);
    EXPECT_FALSE(Shown("/Mine/Zone"));
    EXPECT_TRUE(Shown("/Mine/Hidden"));
    EXPECT_EQ(thing()->bought, 0);
    EXPECT_TRUE(Shown("/Next"));
    // Filled, not 0/0.
    EXPECT_EQ(Fill(), 1);
    EXPECT_EQ(Price(), "0");
}

TEST_F(Unlock, OnlyThePlayersBodyOpensTheZone) {
    WithMoney(5000);
    Frames(1);
    eng::GameObject* walker = world->CreateGameObject("Walker");
    walker->transform()->localPosition = {0, 0, 3};
    walker->AddComponent<eng::CircleCollider>()->radius = 0.5f;
    walker->AddComponent<eng::Rigidbody>();
    Frames(40);
    EXPECT_FALSE(zone()->enabledMoneyDecrease);
    EXPECT_TRUE(thing()->payments.empty());
}

TEST(ObjectOpener, RevealsOneLevelDeepAndNeverHidesAgain) {
    eng::World world;
    auto link = [&](const char* name) { return world.CreateGameObject(name)->AddComponent<ObjectOpener>(); };
    ObjectOpener* x = link("X");
    ObjectOpener* y = link("Y");
    ObjectOpener* z = link("Z");
    ObjectOpener* w = link("W");
    x->_objectOpener = {y, z};
    y->_objectOpener = {w};
    for (auto* o : {y, z, w}) o->CheckOpener(100);

    x->CheckOpener(250);
    EXPECT_FALSE(x->gameObject()->activeSelf());
    x->CheckOpener(0);
    for (auto* o : {x, y, z}) {
        EXPECT_TRUE(o->gameObject()->activeSelf()) << o->gameObject()->name;
        EXPECT_TRUE(o->isOpened);
    }
    EXPECT_FALSE(w->gameObject()->activeSelf());
    EXPECT_FALSE(w->isOpened);

    // Opened is final: its own unpaid thing cannot hide it again.
    y->CheckOpener(40);
    y->Hide();
    EXPECT_TRUE(y->gameObject()->activeSelf());
    // Paid below zero counts as paid.
    w->CheckOpener(-3);
    EXPECT_TRUE(w->gameObject()->activeSelf());
}
