// Buildings say what they need: each bought building's meter follows its ice, a "needs ice" sign
// shows below what lets visitors in, melt water spreads; a rock's penguins wait hidden until it is
// bought.
#include <gtest/gtest.h>

#include "island/buildings/IceBuilder.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceMeter.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/Penguin.h"
#include "tests/payoff/PayoffFixture.h"

using namespace payofftest;

// Steps the shipped island with the automatic player switched off, so the tests decide what is
// bought and when ice is added. They look objects up by scene path, change a building or its ice
// directly, run a few frames and then compare the meter, sign and puddle with the IceBuilder that
// the meter names as its structure. The paths tie these tests to scenes/island.json: renaming an
// object there makes a lookup fail.
class Buildings : public ShippedIsland {
protected:
    void SetUp() override {
        ShippedIsland::SetUp();
        // Must be set before the first frame, because the input hook reads the flag each frame and
        // would let the player act during the Run below.
        autoplay = false;
        Launch();
        Run(0.1);
    }
    // Bought as an unlock zone's last payment buys it.
    template <class T> void Buy(T* thing) { thing->SpendMoney(thing->remainingCost); }
};

TEST_F(Buildings, EveryBuildingThatTakesVisitorsHasAMeterOnItsStructure) {
    std::vector<eng::Component*> buildings;
    for (auto* b : w->FindObjectsOfType<Iglo>(true)) buildings.push_back(b);
    for (auto* b : w->FindObjectsOfType<PenguinRock>(true)) buildings.push_back(b);
    for (auto* b : w->FindObjectsOfType<IceDock>(true)) buildings.push_back(b);
    // Guards the loop below, which would pass without checking anything if the search came back
    // empty.
    ASSERT_GE(buildings.size(), 7u);
    for (eng::Component* b : buildings) {
        const std::string path = b->gameObject()->Path();
        SCOPED_TRACE(path);
        IceMeter* m = Get<IceMeter>(path + "/Hidden/IceMeter");
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->Structure(), nullptr);
        EXPECT_TRUE(m->needsIceSign);
        // An igloo's meter points back to the igloo and uses the igloo's own bar, which must be
        // its direct child; rocks and docks need a fill on the meter itself.
        if (auto* i = dynamic_cast<Iglo*>(b)) {
            EXPECT_EQ(m->iglo.Get(), i);
            ASSERT_TRUE(i->inServiceProgressBarImage) << "the igloo's in-service bar is its meter";
            EXPECT_EQ(i->inServiceProgressBarImage->transform()->parent(), m->transform());
        } else {
            EXPECT_TRUE(m->fill);
        }
    }
}

TEST_F(Buildings, AnIgloosMeterFollowsItsIceAndTheSignShowsBelowWhatLetsVisitorsIn) {
    Iglo* iglo = Get<Iglo>("/Iglos/Iglo1");
    IceMeter* meter = Get<IceMeter>("/Iglos/Iglo1/Hidden/IceMeter");
    ASSERT_TRUE(iglo && meter);
    EXPECT_FALSE(meter->gameObject()->activeInHierarchy()) << "nothing shows before the purchase";
    Buy(iglo);
    Run(0.1);
    ASSERT_TRUE(meter->gameObject()->activeInHierarchy());
    IceBuilder* ice = meter->Structure();
    // The meter has to follow the builder of the igloo's current level, as that is the ice melted
    // and refilled below.
    ASSERT_EQ(ice, iglo->CurrentLevel()->builder.Get());
    eng::Image* bar = iglo->inServiceProgressBarImage.Get();
    EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
    EXPECT_FLOAT_EQ(bar->fillAmount, ice->CurrentHealthPercent());
    EXPECT_FALSE(meter->needsIceSign->activeSelf());
    eng::Transform* puddle = meter->puddle.Get();
    ASSERT_NE(puddle, nullptr);
    EXPECT_FALSE(puddle->gameObject()->activeSelf()) << "full ice, no water";

    // Melts under visitors: the bar goes down with it, water spreads, but no sign while it melts.
    ice->StartMelt();
    iglo->IgniteFire();
    // Below 0.3 the ice is well under the 0.5 at which the sign goes away, so only the melting can
    // be what keeps the sign hidden in the next checks.
    ASSERT_TRUE(RunUntil([&] { return ice->CurrentHealthPercent() < 0.3f; }, 30));
    Run(0.05);
    EXPECT_NEAR(bar->fillAmount, ice->CurrentHealthPercent(), 0.02f);
    EXPECT_FALSE(meter->needsIceSign->activeSelf()) << "nothing to bring while it melts";
    EXPECT_TRUE(puddle->gameObject()->activeSelf());
    // Puddle width with the ice near 0.3, kept to compare with the width after the refill.
    const float wide = puddle->localScale.x;
    EXPECT_GT(wide, 0.0f);
    iglo->CurrentLevel()->StopMelting();
    Run(0.05);
    EXPECT_TRUE(meter->needsIceSign->activeSelf());

    // Cubes back in: the sign goes at the share an igloo takes visitors at, the water shrinks.
    while (ice->CurrentHealthPercent() < 0.5f) ice->AddHealth(nullptr, {});
    Run(0.05);
    EXPECT_FALSE(meter->needsIceSign->activeSelf());
    EXPECT_LT(puddle->localScale.x, wide);
}

TEST_F(Buildings, ARocksPenguinsShowOnlyOnceItIsBought) {
    PenguinRock* rock = Get<PenguinRock>("/RocksDocks/Rocks/Rock1");
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->currentState, E_BuildingStates::UnBuildable);
    auto visible = [&] {
        int n = 0;
        // A null entry adds 0 here but still counts in size(), so an unset penguin slot fails the
        // last check of this test.
        for (auto& p : rock->penguinManager->penguins) n += p && p->gameObject()->activeInHierarchy();
        return n;
    };
    EXPECT_EQ(visible(), 0) << "no penguins on the empty ground";
    Buy(rock);
    Run(2);
    EXPECT_EQ(visible(), static_cast<int>(rock->penguinManager->penguins.size()));
}
