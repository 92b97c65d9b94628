// The rock's and the dock's visitors: intake pace and gating, pay per release, staggered exits.
#include "tests/rocks_docks/RocksDocksFixture.h"

namespace rockstest {
namespace {

TEST_F(RocksDocksTest, RockTakesOneVisitorPerCheckAndPaysFourEvenWhenEmpty) {
    Bought(true, false);
    MoneyDepot* depot = rock()->moneyDepotRef.Get();
    Waiting({-1, 0, 0});
    Waiting({-2, 0, 0});
    Seconds(3.9);
    EXPECT_EQ(rockAi()->customers.size(), 0u);
    Seconds(0.3);
    EXPECT_EQ(rockAi()->customers.size(), 1u) << "one per check, though two wait";
    EXPECT_EQ(customers()->waitingCustomers.size(), 1u);
    Seconds(4.0);
    EXPECT_EQ(rockAi()->customers.size(), 2u) << rock()->penguinRocksBuilder->currentHealth() << " t=" << rockAi()->takeTimer << " w=" << customers()->waitingCustomers.size();

    // Nobody inside: a release still pays its 4 notes.
    rockAi()->ForceQuitallCustomers();
    EXPECT_EQ(depot->NoteCount(), 4);
    rockAi()->ForceQuitallCustomers();
    EXPECT_EQ(depot->NoteCount(), 8);
    EXPECT_TRUE(rockAi()->customers.empty());
}

TEST_F(RocksDocksTest, TakeChecksKeepTheirFourSecondsOverTenChecks) {
    // Restarting at zero once a check's 4 s had passed lost a frame every check: ten checks took
    // 2410 frames instead of 2400.
    Bought(true, true);
    for (eng::PeriodTimer* timer : {&rockAi()->takeTimer, &dockAi()->takeTimer}) *timer = 0;
    w->RunFrames(2400 + 3, kDt);
    for (const eng::PeriodTimer* timer : {&rockAi()->takeTimer, &dockAi()->takeTimer})
        EXPECT_EQ(timer->ticks(), 3 * eng::Time::kTicksPerSecond / 60) << "three frames into the eleventh period";
}

TEST_F(RocksDocksTest, RockAtHalfHealthTakesNobody) {
    Bought(true, false);
    IceBuilder* ice = rock()->penguinRocksBuilder->builder.Get();
    // Two of four blocks melted away: exactly half.
    ice->buildCubes[0]->health = 0;
    ice->buildCubes[1]->health = 0;
    ice->CalculateCurrentHealth();
    ASSERT_FLOAT_EQ(ice->CurrentHealthPercent(), 0.5f);
    Waiting();
    Seconds(8.5);
    EXPECT_TRUE(rockAi()->customers.empty());
}

TEST_F(RocksDocksTest, RockVisitorPhotographsMeltsAndLeavesAfterItsStay) {
    Bought(true, false);
    CustomerController* c = Waiting({-1, 0, -3});
    Seconds(4.2);
    ASSERT_EQ(rockAi()->customers.size(), 1u);
    Seconds(3);
    EXPECT_EQ(c->currentActionState, E_CustomerActionState::camera);
    EXPECT_TRUE(rock()->penguinRocksBuilder->canMelt) << "the arrival starts the melt at once";
    Seconds(6.5);
    EXPECT_EQ(c->currentActionState, E_CustomerActionState::nothing);
    EXPECT_FALSE(rock()->penguinRocksBuilder->canMelt);
    EXPECT_EQ(rock()->moneyDepotRef->NoteCount(), 4);
}

TEST_F(RocksDocksTest, DockTakesWholeGroupsAndPaysFivePerGroup) {
    Bought(false, true);
    MoneyDepot* depot = dock()->moneyDepotRef.Get();
    Waiting({1, 0, 0});
    Seconds(8.5);
    EXPECT_TRUE(dockAi()->customersInside.empty()) << "half a group is not taken";
    Waiting({2, 0, 0});
    Seconds(4.1);
    EXPECT_EQ(dockAi()->customersInside.size(), 2u);
    EXPECT_TRUE(customers()->waitingCustomers.empty());

    dockAi()->ForceQuitallCustomers();
    EXPECT_EQ(depot->NoteCount(), 5);
    // An empty dock's release pays nothing but still frees the spots.
    dockAi()->sitPoints[0]->SetFull();
    dockAi()->ForceQuitallCustomers();
    EXPECT_EQ(depot->NoteCount(), 5);
    EXPECT_FALSE(dockAi()->sitPoints[0]->isFull);
}

TEST_F(RocksDocksTest, DockVisitorsFishUntilTheGroupTimeEnds) {
    Bought(false, true);
    CustomerController* a = Waiting({1, 0, -3});
    CustomerController* b = Waiting({2, 0, -3});
    Seconds(4.2);
    Seconds(4);
    EXPECT_EQ(a->currentActionState, E_CustomerActionState::fishing);
    EXPECT_EQ(b->currentActionState, E_CustomerActionState::fishing);
    EXPECT_TRUE(dock()->iceDockBuildScript->canMelt);
    Seconds(6.5);
    EXPECT_EQ(a->currentActionState, E_CustomerActionState::nothing);
    EXPECT_EQ(dock()->moneyDepotRef->NoteCount(), 5);
}

// Visitors leave in the order they were taken, 0.2 s apart.
TEST_F(RocksDocksTest, ExitsAreStaggeredByAFifthOfASecond) {
    for (int kind = 0; kind < 2; kind++) {
        SCOPED_TRACE(kind == 0 ? "rock" : "dock");
        Bought(kind == 0, kind == 1);
        std::vector<CustomerController*> group = {Waiting({0, 0, -3}), Waiting({0.5f, 0, -3})};
        if (kind == 0) {
            Seconds(4.2);
            Seconds(4.0);
        } else {
            Seconds(8.2);
        }
        Seconds(3);
        for (auto* c : group) ASSERT_FALSE(c->IsWalking());
        if (kind == 0)
            rockAi()->ForceQuitallCustomers();
        else
            dockAi()->ForceQuitallCustomers();
        Seconds(0.1);
        EXPECT_TRUE(group[0]->IsWalking());
        EXPECT_FALSE(group[1]->IsWalking());
        Seconds(0.15);
        EXPECT_TRUE(group[1]->IsWalking());
        Seconds(10);
    }
}

}  // namespace
}  // namespace rockstest

namespace rockstest {
namespace {

// Visitors come one at a time. The rock takes any single one at its check, so a dock waiting for a
// pair would never see two in the line; a building that waits for a group is served in its turn.
TEST_F(RocksDocksTest, ARockTakingSinglesLeavesAWaitingDockItsTurn) {
    Bought(true, true);
    bool dockFilled = false;
    size_t rockMost = 0;
    // Slow enough that the rock is never full, and short enough that it never melts to half.
    for (int i = 0; i < 4; i++) {
        Waiting({0, 0, -3});
        for (int f = 0; f < 480; f++) {
            w->Frame(kDt);
            dockFilled = dockFilled || dockAi()->customersInside.size() == 2;
            rockMost = std::max(rockMost, rockAi()->customers.size());
        }
    }
    EXPECT_TRUE(dockFilled) << "the dock never got its pair";
    EXPECT_GE(rockMost, 1u) << "the rock still takes visitors in its turn";
}

// A rock with a seat still free keeps its place in turn: queued again behind every group for each
// visitor, it served next to nobody once the igloos wished for large groups.
TEST_F(RocksDocksTest, ARockWithAFreeSeatKeepsItsTurnAheadOfAGroupWishedAfterIt) {
    Bought(true, true);
    customers()->WantGroup(rockAi(), 1);
    Waiting({0, 0, -3});
    Seconds(4.2);
    ASSERT_EQ(rockAi()->customers.size(), 1u);
    // The dock wished for its pair after the rock; one more visitor comes.
    customers()->WantGroup(dockAi(), 2);
    Waiting({0.5f, 0, -3});
    Seconds(4.0);
    EXPECT_EQ(rockAi()->customers.size(), 2u) << "the rock lost its turn to a pair the line does not hold";
    EXPECT_TRUE(dockAi()->customersInside.empty());
}

// A group wished ahead holds the line only while it can still gather: at closing time, or when
// it is larger than the island lets out at once, the rock behind it takes the one who waits.
TEST_F(RocksDocksTest, AGroupThatCanNeverGatherHoldsNobodyBack) {
    struct Case {
        const char* what;
        bool touristsStillCome;
        int cap;
        bool rockTakes;
    };
    for (const Case& k : {Case{"tourists still come: the dock's pair is kept", true, 0, false},
                          Case{"closing time: nobody else is coming", false, 0, true},
                          Case{"a pair where the island lets one out at a time", true, 1, true}}) {
        Bought(true, true);
        customers()->customerSpawnCountPerBuildingAvailable = {k.cap, k.cap};
        customers()->WantGroup(dockAi(), 2);
        Waiting({0, 0, -3});
        customers()->SetEnabled(k.touristsStillCome);
        for (int f = 0; f < 600; f++) w->Frame(kDt);
        EXPECT_EQ(rockAi()->customers.size(), k.rockTakes ? 1u : 0u) << k.what;
        EXPECT_TRUE(dockAi()->customersInside.empty()) << k.what;
    }
}

}  // namespace
}  // namespace rockstest
