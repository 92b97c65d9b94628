// The wallet, its label and the notes that fly into it, and the framework's coin effect.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "framework/SaveLoadSystem.h"
#include "island/money/CoinSpawner.h"
#include "island/money/MoneyUiMovement.h"
#include "island/money/UI_Money.h"
#include "tests/island_player/IslandFixture.h"

using namespace iptest;
using eng::Vec3;

// Adds a start with a chosen balance and a stand-alone way to send notes, so the wallet can be
// tested without a depot.
class Wallet : public Island {
protected:
    void WithMoney(int money) {
        Start([money](MainSaveLoad& r) { r.currentPlayerMoney = money; });
    }
    // A collected note, as a money depot hands it over: a copy of the note template at a screen
    // point, sent to the wallet's label.
    MoneyUiMovement* SendNote(Vec3 screenAt) {
        eng::GameObject* go = world->Instantiate(*Go("/Canvas/Note"), Go("/Canvas")->transform());
        // The position has to be set before the note is sent, because the flight starts from
        // wherever the note is at that moment.
        go->transform()->SetPosition(screenAt);
        go->SetActive(true);
        auto* note = go->GetComponent<MoneyUiMovement>();
        note->SmoothMovementInfoUI(UI_Money::instance->GetPositionOfText());
        return note;
    }
};

TEST_F(Wallet, StartsFromTheSaveAndShowsIt) {
    Start();
    EXPECT_EQ(wallet()->money, 26);
    EXPECT_EQ(Label("/Canvas/Money"), "26");
    WithMoney(-4);  // a negative note once paid this much; the label shows it as it is
    EXPECT_EQ(Label("/Canvas/Money"), "-4");
}

TEST_F(Wallet, DecreaseNeverGoesBelowZeroAndEveryChangeIsSaved) {
    WithMoney(30);
    // A plain subtraction would leave -20; the balance stops at 0 instead. No frame runs before
    // the file is read, so each change must be written within the call that makes it.
    wallet()->DecreaseMoney(50);
    EXPECT_EQ(wallet()->money, 0);
    EXPECT_EQ(Label("/Canvas/Money"), "0");
    EXPECT_EQ(ReadSaveFile().currentPlayerMoney, 0);
    wallet()->AddMoney(6);
    EXPECT_EQ(ReadSaveFile().currentPlayerMoney, 6);
    wallet()->DecreaseMoney(4);
    EXPECT_EQ(ReadSaveFile().currentPlayerMoney, 2);
}

TEST_F(Wallet, BuyableAtExactlyThePrice) {
    struct Case {
        int money, price;
        bool buyable;
    };
    for (Case c : {Case{30, 30, true}, Case{29, 30, false}, Case{31, 30, true}, Case{0, 0, true}}) {
        WithMoney(c.money);
        EXPECT_EQ(wallet()->CheckIfBuyable(c.price), c.buyable) << c.money << " for " << c.price;
    }
}

TEST_F(Wallet, KeyAAddsTenThousandOncePerPress) {
    Start();
    Frames(1);
    input.keys = {"A"};
    Frames(3);  // held: one press
    // The key has to be seen up for a frame, or the next "A" would count as the same press still
    // being held.
    input.keys.clear();
    Frames(1);
    EXPECT_EQ(wallet()->money, 10026);
    EXPECT_EQ(Label("/Canvas/Money"), "10026");
    EXPECT_EQ(ReadSaveFile().currentPlayerMoney, 10026);
    input.keys = {"A"};
    Frames(1);
    EXPECT_EQ(wallet()->money, 20026);
}

TEST_F(Wallet, FourNotesPaySixEachASecondAfterTheyArrive) {
    Start();
    Frames(1);
    // Keyed by frame, so two notes paying in the same frame would merge into one entry and fail
    // the count of four below.
    std::map<int64_t, int> credits;  // frame -> money added
    int last = wallet()->money;
    world->onFrameEnd = [&] {
        if (wallet()->money != last) credits[eng::Time::frameCount()] = wallet()->money - last;
        last = wallet()->money;
    };
    std::vector<int64_t> sent;
    // Refs, because each note is destroyed once it has paid. A raw pointer would dangle, while a
    // Ref turns false and can be checked at the end.
    std::vector<eng::Ref<MoneyUiMovement>> notes;
    for (int i = 0; i < 4; i++) {
        notes.emplace_back(SendNote({300, 400, 0}));
        sent.push_back(eng::Time::frameCount());
        // Sending the notes 15 frames apart also keeps their payments apart.
        Frames(15);
    }
    // With the 15 frames above, the last note gets 85 frames, enough for its latest allowed
    // payment at 62.
    Frames(70);
    // The hook holds references to locals of this test, so it is removed before they go out of
    // scope.
    world->onFrameEnd = nullptr;

    ASSERT_EQ(credits.size(), 4u);
    size_t i = 0;
    // The map is walked in frame order, so the i-th credit belongs to the i-th note sent.
    for (auto [frame, added] : credits) {
        EXPECT_EQ(added, 6);
        // One second of flight, paid in the frame after it ends.
        EXPECT_GE(frame - sent[i], 60) << i;
        EXPECT_LE(frame - sent[i], 62) << i;
        i++;
    }
    EXPECT_EQ(wallet()->money, 26 + 24);
    EXPECT_EQ(ReadSaveFile().currentPlayerMoney, 50);
    EXPECT_EQ(sounds->Count("note_pay"), 4u);
    for (auto& n : notes) EXPECT_FALSE(n) << "a note that paid is gone";
}

TEST_F(Wallet, NoteSlidesToTheLabelWithASwingToTheLeft) {
    Start();
    Frames(1);
    eng::Transform* label = UI_Money::instance->GetPositionOfText();
    const Vec3 from{300, 400, 0};
    // The start is converted into the label's space, because the note becomes the label's child
    // and its localPosition is measured from there.
    const Vec3 start = label->InverseTransformPoint(from);
    MoneyUiMovement* note = SendNote(from);
    EXPECT_EQ(note->transform()->parent(), label);
    EXPECT_EQ(note->transform()->localScale, Vec3(1));
    EXPECT_EQ(note->width, -80);  // negated: a positive width swings left

    float timer = 1.0f / 60;  // its first step runs when it is sent
    for (int frame = 0; frame < 59; frame++) {
        const float f = std::min(1.0f, timer / 1.0f);
        const Vec3 p = note->transform()->localPosition;
        // A straight slide to the origin plus half a sine wave to the left. Half-way, at 0.5 s, x
        // is start.x / 2 - 80; the sine returns to 0 at one second.
        EXPECT_NEAR(p.x, start.x * (1 - f) - std::sin(MoneyUiMovement::PI * timer) * 80, 1e-3f) << frame;
        EXPECT_NEAR(p.y, start.y * (1 - f), 1e-3f) << frame;
        Frames(1);
        timer += 1.0f / 60;
    }
    // Nearly there: at the label's origin, with the swing gone.
    EXPECT_LT(glm::length(note->transform()->localPosition), 5.0f);
}

// Runs the coin effect on a bare canvas with a save system of its own, apart from the island's
// wallet. The save system is a global instance, so it is made new for each test and dropped
// afterwards.
class CoinEffect : public ::testing::Test {
protected:
    eng::World world;
    Quarn::GenericSystems::CoinSpawner* spawner = nullptr;
    void SetUp() override {
        SaveLoadSystem::instance = std::make_unique<SaveLoadSystem>();
        // A fixed seed makes the random parts of the effect repeat from run to run.
        eng::Random::InitState(3);
        eng::GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        eng::GameObject* target = world.CreateGameObject("Target", canvas->transform());
        target->transform()->localPosition = {40, 900, 0};
        eng::GameObject* tmpl = world.CreateGameObject("Coin", canvas->transform());
        tmpl->AddComponent<eng::Image>();
        auto* fx = tmpl->AddComponent<Quarn::GenericSystems::CoinFX>();
        // The template is switched off so that the count of active coins at the end of a test does
        // not include it.
        tmpl->SetActive(false);
        spawner = canvas->AddComponent<Quarn::GenericSystems::CoinSpawner>();
        spawner->CoinFXTemplate = fx;
        spawner->CoinUITargetPos = target;
    }
    void TearDown() override { SaveLoadSystem::instance.reset(); }
};

TEST_F(CoinEffect, CountIsSpreadOverTheCoinsAndTheRestRidesOnOneMore) {
    struct Case {
        int count, overwrite;
        std::vector<int> amounts;
    };
    int paid = 0;
    // The second number sets how many coins carry 1 each, and -1 means one coin per unit. 10 over
    // 3 gives three coins of 1 and a fourth with the remaining 7; 3 over 5 leaves two coins with
    // 0; 2 over 0 puts everything on a single extra coin. The amounts always add up to the count.
    for (const Case& c : {Case{10, 3, {1, 1, 1, 7}}, Case{3, 5, {1, 1, 1, 0, 0}}, Case{4, -1, {1, 1, 1, 1}},
                          Case{2, 0, {2}}}) {
        auto coins = spawner->SpawnCoins({270, 480, 0}, c.count, c.overwrite, false, false);
        std::vector<int> amounts;
        for (auto* coin : coins) {
            amounts.push_back(coin->AddAmount);
            EXPECT_EQ(coin->transform()->parent(), spawner->transform());
            EXPECT_TRUE(coin->gameObject()->activeSelf());
        }
        EXPECT_EQ(amounts, c.amounts) << c.count << " over " << c.overwrite;
        paid += c.count;
    }
    // Without gravity they fly straight in half a second and pay into the score file.
    world.RunSeconds(0.6);
    // All four batches land in the same file: 10 + 3 + 4 + 2 = 19.
    EXPECT_EQ(SaveLoadSystem::instance->CurrentPlayerMoney(), paid);
    int left = 0;
    for (auto& go : world.objects()) left += go->name == "Coin" && go->activeSelf();
    EXPECT_EQ(left, 0);
}

TEST_F(CoinEffect, WithGravityACoinBurstsFirstThenShrinksIntoTheTarget) {
    auto coins = spawner->SpawnCoins({270, 480, 0}, 1, -1, false, true);
    ASSERT_EQ(coins.size(), 1u);
    // Held as a Ref because the coin is destroyed during the loop below, which uses it as its end
    // condition.
    eng::Ref<Quarn::GenericSystems::CoinFX> coin = coins[0];
    EXPECT_GE(coin->delay, 0.25f);
    EXPECT_LE(coin->delay, 0.75f);
    EXPECT_LE(std::abs(coin->Vel.x), 2.0f);
    world.Frame(1.0f / 60);
    // The delay is at least 0.25 s, so a coin that has moved after one frame is still in its burst
    // and not yet on its way to the target.
    EXPECT_NE(coin->transform()->position(), Vec3(270, 480, 0));
    EXPECT_FALSE(coin->startPosSet);
    float smallest = 1;
    // The limit of 120 frames, or two seconds, ends the loop even if the coin never arrives.
    for (int i = 0; i < 120 && coin; i++) {
        // The scale is read before the frame runs, since the coin may no longer exist after it.
        smallest = std::min(smallest, coin->transform()->localScale.x);
        world.Frame(1.0f / 60);
    }
    EXPECT_FALSE(coin);
    EXPECT_LT(smallest, 0.5f);
    EXPECT_EQ(SaveLoadSystem::instance->CurrentPlayerMoney(), 1);
}
