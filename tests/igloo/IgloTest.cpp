// The igloo as a player meets it: bought in its zone, refilled from the stack in its delivery zone,
// melting by the fire while visitors lie inside, restored from the save, switched to another level
// in the middle of a visit.
#include <gtest/gtest.h>

#include "tests/igloo/IgloFixture.h"

using namespace iglotest;
using eng::Vec3;

namespace {

// The text is kept even while the board is hidden, so a test may read 6/6 from a label that nobody
// sees. LabelShown is the check for visibility.
std::string Label(IgloBuildScript* s) { return s->progressText->text; }
bool LabelShown(IgloBuildScript* s) { return s->progressImage->activeSelf(); }

}  // namespace

// ---------------- buying ----------------

TEST_F(IgloTest, StandingInTheZoneBuysTheIglooWhichServesAtOnce) {
    // The save carries money but no igloo record, so the igloo starts from the scene's price of
    // 30, and the 100 coins end as 70.
    PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = 100; });
    Start();
    EXPECT_EQ(iglo()->currentState, E_IgloStates::UnBuildable);
    EXPECT_FALSE(Go("/Iglos/Iglo1/Hidden/Mesh")->activeSelf());
    EXPECT_FALSE(Go("/Iglos/Iglo1/Hidden")->activeInHierarchy()) << "the zone hides what it sells";
    EXPECT_FLOAT_EQ(zone()->buyFillBar->fillAmount, 0);
    EXPECT_TRUE(CustomerManager::instance->availableBuildings.empty());

    BuyIgloo();
    EXPECT_EQ(iglo()->currentState, E_IgloStates::InService);
    EXPECT_FALSE(zone()->gameObject()->activeSelf());
    EXPECT_TRUE(Go("/Iglos/Iglo1/Hidden/Mesh")->activeInHierarchy());
    EXPECT_TRUE(Go("/Iglos/Iglo1/Hidden/Bars/Service")->activeSelf());
    EXPECT_FLOAT_EQ(Get<eng::Image>("/Iglos/Iglo1/Hidden/Bars/Build")->fillAmount, 0);
    EXPECT_FALSE(FireShown());
    // The list was empty before the purchase, so a size of exactly one also shows that the igloo
    // didn't register twice.
    ASSERT_EQ(CustomerManager::instance->availableBuildings.size(), 1u);
    EXPECT_EQ(CustomerManager::instance->availableBuildings[0].Get(), iglo()->GetComponent<BuildingAdderToCustomerManager>());
    EXPECT_TRUE(Go("/Next")->activeSelf()) << "the reveal link opens";
    EXPECT_EQ(wallet()->money, 70);

    // The level rises out of the ground: its blocks start at ground height.
    IceBuilder* b = structure(0);
    Frames(1);
    EXPECT_FLOAT_EQ(b->buildCubes.back()->transform()->position().y, 0);
    Frames(40);
    EXPECT_GT(b->buildCubes[0]->transform()->position().y, 1);
    // Full, so the progress label stays hidden.
    EXPECT_FALSE(LabelShown(level(0)));
    EXPECT_EQ(Label(level(0)), "6/6");

    // The file is read without a restart, so the purchase must already have reached the disk. The
    // loaded save stays in a local because the record points into it.
    const MainSaveLoad file = ReadSaveFile();
    const auto* r = IgloRecord(file);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->remainingCost, 0);
    EXPECT_EQ(r->state, E_IgloStates::InService);
    EXPECT_EQ(file.currentPlayerMoney, 70);
}

TEST_F(IgloTest, AFreeIglooShowsAFullBarAndServesFromTheStart) {
    // With a price of 0 there is no paid share to work out, since it would be 0 divided by 0. The
    // bar is expected full, and the igloo opens without the player going near the zone.
    Start(Scene(0));
    EXPECT_FLOAT_EQ(zone()->buyFillBar->fillAmount, 1);
    EXPECT_FALSE(zone()->gameObject()->activeSelf());
    EXPECT_EQ(iglo()->currentState, E_IgloStates::InService);
    EXPECT_EQ(CustomerManager::instance->availableBuildings.size(), 1u);
}

TEST_F(IgloTest, ARestartInTheMiddleOfAPurchaseKeepsEveryCoin) {
    PrepareSave([](MainSaveLoad& s) { s.currentPlayerMoney = 100; });
    Start();
    ASSERT_TRUE(WalkTo(Pos("/Iglos/Iglo1/Zone")));
    // Stops with 20 or less to go, so at least 10 coins are paid, and the asserts below rule out a
    // timeout and a finished sale. If it stops at exactly 20, a wallet of 90 and 10 paid make 100
    // both before and after the restart.
    FramesUntil([&] { return iglo()->remainingCost <= 20; }, 300);
    const int paid = 30 - iglo()->remainingCost;
    ASSERT_GT(paid, 0);
    ASSERT_LT(paid, 30);
    EXPECT_EQ(wallet()->money, 100 - paid);
    Restart();
    EXPECT_EQ(wallet()->money + (30 - iglo()->remainingCost), 100);
    // The sum above would also hold if coins had moved between the wallet and the price. This
    // check fixes the price, and with the sum it fixes the wallet too.
    EXPECT_EQ(iglo()->remainingCost, 30 - paid);
    EXPECT_EQ(iglo()->currentState, E_IgloStates::UnBuildable);
}

// ---------------- delivering cubes ----------------

class Delivery : public IgloTest {
protected:
    void SetUp() override {
        IgloTest::SetUp();
        // The save has to be written before Start, which loads it. The igloo comes up bought and
        // full, so a test must lower the health first to make it need ice.
        SaveIgloo(0, E_IgloStates::InService);
        Start();
    }
};

TEST_F(Delivery, OneCubeEveryTenthOfASecondWhileTheStructureNeedsIce) {
    // Level 0 needs 6; at 1 it lacks 5, and the player brings 8.
    SetHealth(0, 1.0f / 6);
    GiveCubes(8);
    std::vector<int64_t> takenAt;
    std::vector<std::string> labels;
    size_t carried = stack()->collectables.size();
    // Looks once a frame and notes only that the stack shrank, so two cubes gone in one frame
    // would give a single entry and fail the count of five. The label is read in the same frame,
    // so the expected texts also show that a cube counts as soon as it leaves the stack, before it
    // lands.
    w->onFrameEnd = [&] {
        if (stack()->collectables.size() < carried) {
            carried = stack()->collectables.size();
            takenAt.push_back(eng::Time::frameCount());
            labels.push_back(Label(level(0)));
        }
    };
    ASSERT_TRUE(WalkTo(DeliverySpot()));
    Frames(120);
    // The hook holds references to locals of this test, so it has to go before they do.
    w->onFrameEnd = {};
    // Five steps, one cube each, at least 0.1 s apart; then it is full and takes no more.
    ASSERT_EQ(takenAt.size(), 5u);
    // A tenth of a second is 6 frames at 60 a second. The upper bound of 7 leaves room for the
    // timer to trip one frame late.
    for (size_t i = 1; i < takenAt.size(); i++) {
        EXPECT_GE(takenAt[i] - takenAt[i - 1], 6) << i;
        EXPECT_LE(takenAt[i] - takenAt[i - 1], 7) << i;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"2/6", "3/6", "4/6", "5/6", "6/6"}));
    EXPECT_EQ(stack()->collectables.size(), 3u);
    EXPECT_FALSE(LabelShown(level(0)));
    EXPECT_NEAR(structure(0)->currentHealth(), 6, 1e-4f);
}

TEST_F(Delivery, TheStackRunningOutStopsTheIntakeAndTheLabelStaysUp) {
    SetHealth(0, 1.0f / 6);
    // SetHealth changes the blocks behind the label's back, so its visibility is brought up to
    // date by hand. The 3 cubes on top of 1 make 4 of 6, which is still short, so the label has to
    // stay.
    level(0)->CheckProgressTextVisibility();
    GiveCubes(3);
    ASSERT_TRUE(WalkTo(DeliverySpot()));
    Frames(60);
    EXPECT_TRUE(stack()->collectables.empty());
    EXPECT_EQ(Label(level(0)), "4/6");
    EXPECT_TRUE(LabelShown(level(0)));
}

TEST_F(Delivery, NoCubeGoesInWhileTheFireBurns) {
    SetHealth(0, 0.5f);
    GiveCubes(4);
    level(0)->StartInServiceProgress();
    // 95 frames are 5 more than the delay of 1.5 s, so the fire has only just been lit. It burns
    // for 4 s on this level, and the walk and the wait below have to end within that time.
    Frames(95);
    ASSERT_TRUE(FireShown());
    ASSERT_TRUE(WalkTo(DeliverySpot()));
    Frames(30);
    // At half health and falling, the structure lacks at least 3 cubes, so it isn't a full igloo
    // that keeps all 4 in the hands but the fire.
    EXPECT_EQ(stack()->collectables.size(), 4u);
    EXPECT_LT(structure(0)->CurrentHealthPercent(), 0.5f) << "melting meanwhile";
}

TEST_F(Delivery, ACubeTakenWhileStillFlyingIntoTheStackStaysWithTheIgloo) {
    SetHealth(0, 0.5f);
    // The player stands in the zone before the cube is launched, so the intake can reach it in
    // mid-flight.
    ASSERT_TRUE(WalkTo(DeliverySpot()));
    Frames(10);
    CollectibleIce* cube = GiveCubes(1, false)[0];
    FramesUntil([&] { return stack()->collectables.empty(); }, 20);
    ASSERT_TRUE(stack()->collectables.empty()) << "taken on its way in";
    ASSERT_FALSE(cube->hasArrivedToStacks);
    // A flight left running would go on pulling the cube to the hands and mark it as arrived while
    // it is on its way to the igloo.
    EXPECT_FALSE(cube->LerpToPlayerCorRef.IsRunning());
    // The Ref turns false when the cube is destroyed, while the raw pointer would dangle, so from
    // here on only ref is used. The limit of 40 frames keeps a cube that stays from hanging the
    // test.
    eng::Ref<CollectibleIce> ref(cube);
    // Until it lands and goes it never rejoins the hands.
    for (int i = 0; i < 40 && ref; i++) {
        EXPECT_EQ(ref->transform()->parent(), structure(0)->transform()) << "frame " << i;
        EXPECT_FALSE(ref->hasArrivedToStacks);
        Frames(1);
    }
    EXPECT_FALSE(ref) << "the cube went once it landed";
}

TEST_F(Delivery, ALandingThatFillsTheStructureBringsABuildingIglooIntoService) {
    // One cube short of the total is already where the intake stops (0.99 of 6 is 5.94).
    SetHealth(0, 4.95f / 6);
    // Set by hand, because a bought igloo that is loaded comes up in service. 4.95 plus one cube
    // is 5.95, past the stop at 5.94: one of the 3 cubes goes in, 2 stay, and the igloo opens
    // although 5.95 of 6 is less than full.
    iglo()->ChangeState(E_IgloStates::Building);
    GiveCubes(3);
    ASSERT_TRUE(WalkTo(DeliverySpot()));
    Frames(60);
    EXPECT_EQ(stack()->collectables.size(), 2u);
    EXPECT_LT(structure(0)->CurrentHealthPercent(), 1);
    EXPECT_EQ(iglo()->currentState, E_IgloStates::InService);
}

// ---------------- visits ----------------

class Visit : public Delivery {};

TEST_F(Visit, TheFireIsLitOneAndAHalfSecondsAfterTheLastVisitorLiesDown) {
    // Counted in frames, the two calls come at 0 and 60. At 120 the first call's 90 frames are
    // over, but the second call has restarted the delay, which now ends at 150.
    level(0)->StartInServiceProgress();
    Frames(60);
    level(0)->StartInServiceProgress();  // a second visitor, 1 s later
    Frames(60);
    EXPECT_FALSE(FireShown()) << "1.5 s after the first, but only 1 s after the second";
    EXPECT_FALSE(structure(0)->_melting);
    // 120 plus 31 is 151, one frame past the end of the restarted delay.
    Frames(31);
    EXPECT_TRUE(FireShown());
    EXPECT_TRUE(structure(0)->_melting);
    EXPECT_FALSE(LabelShown(level(0)));
    EXPECT_TRUE(visitors()->removeCustomerCorRef.IsRunning()) << "the stay timer runs";
    const float before = structure(0)->currentHealth();
    Frames(30);
    EXPECT_LT(structure(0)->currentHealth(), before);

    // The stay ends after the level's 4 s: fire out, melting stops, label back.
    Frames(4 * 60 - 30 + 2);
    EXPECT_FALSE(FireShown());
    EXPECT_FALSE(structure(0)->_melting);
    EXPECT_TRUE(LabelShown(level(0)));
    EXPECT_TRUE(structure(0)->NeedIceCube());
}

TEST_F(Visit, AReleaseBeforeTheFireDropsThePendingDelay) {
    level(0)->StartInServiceProgress();
    Frames(30);
    visitors()->ForceQuitAllCustomers();
    // This ends at frame 210. A delay that had survived the release would have lit the fire at 90,
    // and its stay of 4 s would run until 330, so both the fire and the timer would still show
    // here.
    Frames(180);
    EXPECT_FALSE(FireShown()) << "no fire in an empty igloo";
    EXPECT_FALSE(structure(0)->_melting);
    EXPECT_FALSE(visitors()->removeCustomerCorRef.IsRunning()) << "and no stay timer to release the next group early";
    EXPECT_NEAR(structure(0)->CurrentHealthPercent(), 1, 1e-5f);
}

TEST_F(Visit, ALevelSwitchDuringTheDelayLightsTheFireInTheNewLevel) {
    level(0)->StartInServiceProgress();
    Frames(30);
    iglo()->SetCurrentLevel(1, true);
    EXPECT_FALSE(level(0)->gameObject()->activeSelf());
    EXPECT_TRUE(level(1)->gameObject()->activeSelf());
    // 30 plus 59 is 89, one frame short of the delay's 90, and the two frames below make it 91.
    // The switch has to carry over the time already waited: a delay begun afresh in level 1 would
    // end only at 120.
    Frames(59);
    EXPECT_FALSE(FireShown());
    Frames(2);
    EXPECT_TRUE(FireShown()) << "1.5 s after the visitor lay down, in level 1";
    EXPECT_TRUE(structure(1)->_melting);
    EXPECT_FALSE(structure(0)->_melting);
    EXPECT_TRUE(visitors()->removeCustomerCorRef.IsRunning());
    // Level 1 stays 5 s, then the visit ends there.
    Frames(5 * 60 + 10);
    EXPECT_FALSE(FireShown());
    EXPECT_FALSE(structure(1)->_melting);
    EXPECT_LT(structure(1)->CurrentHealthPercent(), 1);
}

TEST_F(Visit, ALevelSwitchWhileMeltingCarriesTheFireAndTheMelting) {
    level(0)->StartInServiceProgress();
    Frames(100);
    ASSERT_TRUE(FireShown());
    // The fire was lit at frame 90, so this switch at 100 falls within the stay. The last checks
    // come 270 frames later, at 370: past 330, where the 4 s of level 0 end, but before 460, where
    // a 6 s stay restarted for level 2 would end.
    iglo()->SetCurrentLevel(2, true);
    EXPECT_TRUE(FireShown());
    EXPECT_TRUE(structure(2)->_melting);
    EXPECT_FALSE(structure(0)->_melting);
    EXPECT_FALSE(LabelShown(level(2)));
    const float before = structure(2)->currentHealth();
    Frames(30);
    EXPECT_LT(structure(2)->currentHealth(), before) << "the new level melts by the same fire";
    // The stay timer started in level 0 (4 s) still ends the visit.
    Frames(4 * 60);
    EXPECT_FALSE(FireShown());
    EXPECT_FALSE(structure(2)->_melting);
}

TEST_F(Visit, AVisitorWhoSetOffTowardsAnEarlierLevelLightsTheLevelInUse) {
    // The level changes first, so the call below goes to a level whose object is already switched
    // off. That call has to pass the visit on to level 1, where the delay ends within the 92
    // frames.
    iglo()->SetCurrentLevel(1, true);
    // Its seat callback was handed out while level 0 was in use.
    level(0)->StartInServiceProgress();
    Frames(92);
    EXPECT_TRUE(FireShown());
    EXPECT_TRUE(structure(1)->_melting);
    EXPECT_FALSE(level(0)->meltDelay.IsRunning());
}

// ---------------- start-up ----------------

TEST_F(IgloTest, ABoughtIglooComesBackInService) {
    struct Case {
        const char* name;
        int remaining;
        E_IgloStates saved, shown;
    };
    // The remaining cost comes before the saved state: at 0 the igloo comes up in service
    // whichever of these states was saved, while at 30 the saved state stays, Melted included.
    const Case cases[] = {
        {"bought, saved building", 0, E_IgloStates::Building, E_IgloStates::InService},
        {"bought, saved melted", 0, E_IgloStates::Melted, E_IgloStates::InService},
        {"bought, in service", 0, E_IgloStates::InService, E_IgloStates::InService},
        {"not bought", 30, E_IgloStates::UnBuildable, E_IgloStates::UnBuildable},
        {"not bought, saved melted", 30, E_IgloStates::Melted, E_IgloStates::Melted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own save with 2 notes and starts anew. Melting during play drops 5
        // notes, so if restoring a Melted state dropped them as well, the depot would hold 7.
        SaveIgloo(c.remaining, c.saved, 0, 2);
        Start();
        EXPECT_EQ(iglo()->currentState, c.shown);
        // The saved notes lie in the depot; a restored Melted adds none of its own.
        EXPECT_EQ(depot()->moneys.size(), 2u);
        EXPECT_EQ(iglo()->CanIgloTakeCubesFromDepot(), c.shown != E_IgloStates::UnBuildable);
        // Both sides are booleans: the igloo is on the customers' list exactly when it is in
        // service. A Melted one therefore takes cubes but isn't offered to visitors.
        EXPECT_EQ(!CustomerManager::instance->availableBuildings.empty(), c.shown == E_IgloStates::InService);
        const MainSaveLoad file = ReadSaveFile();
        ASSERT_NE(IgloRecord(file), nullptr);
        // The state shown must be in the file too and not only in memory, since the restart below
        // begins from that file.
        EXPECT_EQ(IgloRecord(file)->state, c.shown);
        Restart();
        EXPECT_EQ(depot()->moneys.size(), 2u) << "nothing added by a second start";
    }
}

TEST_F(IgloTest, MeltingDuringPlayDropsFiveNotes) {
    SaveIgloo(0, E_IgloStates::InService);
    Start();
    ASSERT_TRUE(depot()->moneys.empty());
    // Melted is entered here by a change during play and not by loading, and that is what brings
    // the notes: the depot goes from 0 to 5.
    iglo()->ChangeState(E_IgloStates::Melted);
    EXPECT_EQ(depot()->moneys.size(), 5u);
    EXPECT_FALSE(Go("/Iglos/Iglo1/Hidden/Bars/Service")->activeSelf());
    EXPECT_FALSE(FireShown());
}

TEST_F(IgloTest, TheSavedLevelIsTheOnlyOneShown) {
    SaveIgloo(0, E_IgloStates::InService, 2);
    Start();
    // The scene text leaves all three levels active, so start-up has to switch off the other two
    // as well as show the saved one.
    for (int i = 0; i < 3; i++) EXPECT_EQ(level(i)->gameObject()->activeSelf(), i == 2) << i;
    EXPECT_EQ(iglo()->CurrentLevel(), level(2));
    // This is the third entry of maxCustomerCountByLevel, [2, 3, 4], so the visitor manager has
    // followed the saved level too.
    EXPECT_EQ(visitors()->currentMaxCustomerCount, 4);
    Frames(15);
    EXPECT_EQ(Label(level(2)), "12/12");
    EXPECT_FALSE(LabelShown(level(2)));
}

TEST_F(IgloTest, ASavedLevelOutsideTheListFallsBackToTheNearestOne) {
    struct Case {
        int saved, shown;
    };
    // The levels run from 0 to 2, so 7 becomes 2 and -3 becomes 0. The igloo, the selector and the
    // file must all agree on the corrected number.
    for (Case c : {Case{7, 2}, Case{-3, 0}}) {
        SaveIgloo(0, E_IgloStates::InService, c.saved);
        Start();
        EXPECT_EQ(iglo()->currentLevel, c.shown) << c.saved;
        EXPECT_EQ(selector()->selectedIndex, c.shown) << c.saved;
        EXPECT_TRUE(level(c.shown)->gameObject()->activeSelf()) << c.saved;
        // The record points into a temporary save that lives until the whole comparison is done,
        // so the value is still there when it is read.
        EXPECT_EQ(IgloRecord(ReadSaveFile())->currentLevel, c.shown) << c.saved;
    }
}

// ---------------- the cube depot ----------------

TEST_F(IgloTest, TheCubeDepotTakesCubesUntilFullAndLaysThemInItsGrid) {
    SaveIgloo(0, E_IgloStates::InService);
    Start();
    ASSERT_TRUE(WalkTo(Pos("/CubeDepot")));
    // Four cubes fly in while the player stands there: three are taken on their way.
    std::vector<CollectibleIce*> cubes = GiveCubes(4, false);
    Frames(60);
    // This local hides the fixture's depot(), which is the money depot. In this test the name
    // means the depot for cubes.
    auto* depot = Get<iceCubeDepotScript>("/CubeDepot");
    ASSERT_EQ(depot->collectibles.size(), 3u);
    EXPECT_TRUE(depot->GetIfStorageIsFull());
    ASSERT_EQ(stack()->collectables.size(), 1u) << "a full depot takes no more";
    EXPECT_EQ(stack()->collectables[0].Get(), cubes[0]);
    EXPECT_TRUE(cubes[0]->hasArrivedToStacks);
    // Cells from the place point (0.5, 0.2, 0): column n mod 2, a layer up after every 2; newest first.
    const Vec3 cells[] = {{1.5f, 0.2f, 0}, {0.5f, 0.2f, 0}, {1.5f, 0.3f, 0}};
    // Here n counts the cube being laid, from 1. The first gets 1 mod 2 = 1 and x 0.5 + 1 = 1.5,
    // the second gets 0 and x 0.5, and the third is back at x 1.5 but one layer up, at y 0.2 + 0.1
    // = 0.3.
    for (size_t i = 0; i < 3; i++) {
        CollectibleIce* c = depot->collectibles[i].Get();
        // Cubes leave from the end of the stack, so 3, 2 and 1 come in that order, and 0, the
        // first one launched, stays in the hands.
        EXPECT_EQ(c, cubes[3 - i]) << i;
        EXPECT_FALSE(c->hasArrivedToStacks) << "its flight into the hands ended when it was taken";
        EXPECT_EQ(c->transform()->parent(), depot->transform()) << i;
        EXPECT_NEAR(glm::distance(c->transform()->localPosition, cells[i]), 0, 1e-4f) << i;
        EXPECT_NEAR(glm::angle(c->transform()->localRotation), 0, 1e-3f) << i;
    }
    EXPECT_EQ(depot->GetLastCollectableRef(), depot->collectibles[2].Get());
    depot->RemoveLastCollectable();
    EXPECT_EQ(depot->collectibles.size(), 2u);
}

// ---------------- a visit with tourists ----------------

class Tourists : public IgloTest {
protected:
    void SetUp() override {
        IgloTest::SetUp();
        SaveIgloo(0, E_IgloStates::InService);
        // The default scene has no spawn point and no tourist to spawn, so this class needs the
        // extended one.
        Start(VisitScene());
    }
    // True only for a group of exactly n in which each member still exists and is lying. One that
    // is gone or still walking makes it false, so it can be polled while the group gathers.
    bool GroupLying(size_t n) const {
        auto& group = visitors()->customersInIglo;
        if (group.size() != n) return false;
        for (auto& c : group)
            if (!c || c->currentActionState != E_CustomerActionState::lying) return false;
        return true;
    }
};

TEST_F(Tourists, AGroupInsideWhenTheTypeChangesIsStillReleasedAndPaidAndTheIglooServesAgain) {
    // Two tourists (the group of level 0) walk in and lie down.
    FramesUntil([&] { return GroupLying(2); }, 60 * 60);
    ASSERT_TRUE(GroupLying(2));
    // The wait above ends on the first frame in which both tourists lie, so the delay of 90 frames
    // has barely begun and the switch comes before the fire.
    EXPECT_FALSE(FireShown());
    // The type changes before the fire is lit.
    iglo()->SetCurrentLevel(1, true);
    FramesUntil([&] { return FireShown(); }, 120);
    ASSERT_TRUE(FireShown()) << "lit in the new level";
    EXPECT_TRUE(structure(1)->_melting);
    // The stay of level 1 ends the visit: the group leaves and pays the new level's group size.
    FramesUntil([&] { return visitors()->customersInIglo.empty(); }, 6 * 60);
    ASSERT_TRUE(visitors()->customersInIglo.empty());
    EXPECT_FALSE(FireShown());
    // The 3 notes are level 1's entry in maxCustomerCountByLevel, though only 2 tourists lay
    // inside: the level in use at the end of the visit sets the pay, not the number of people.
    EXPECT_EQ(depot()->moneys.size(), 3u);
    EXPECT_TRUE(visitors()->canTakeCustomer);
    // Refilled by the player, it takes the next group, three for level 1.
    GiveCubes(stack()->Capacity());
    ASSERT_TRUE(WalkTo(DeliverySpot()));
    // At one cube every tenth of a second a full load of 8 is handed over in under a second, so
    // the limit of 10 s is ample.
    FramesUntil([&] { return !structure(1)->NeedIceCube(); }, 10 * 60);
    EXPECT_FALSE(structure(1)->NeedIceCube());
    // A new group has to come up, walk in and lie down, so it gets up to a minute. Its size of 3
    // shows that the igloo now works with level 1's limit and not with the 2 it began with.
    FramesUntil([&] { return GroupLying(3); }, 60 * 60);
    EXPECT_TRUE(GroupLying(3));
}
