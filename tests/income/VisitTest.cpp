// Igloo visits with real tourists: whole groups from the queue, the fire 1.5 s after the last one
// lies down, the stay of the level's melt time, the release and its notes, the health gate.
#include "island/customers/CustomerAnimatorController.h"
#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

class Visit : public Income {
protected:
    // Igloo A bought: groups of 3 at level 0 and 4 at level 1, stays of 6 and 8 s, four seats.
    // Tourists are spawned by hand.
    void SetUp() override {
        Income::SetUp();
        StartVisits();
    }
    // Separate from SetUp so that a test can begin again on a fresh save and scene, as the health
    // cases do for each value. The save has to be prepared before Start, and the spawner can only
    // be switched off after it.
    void StartVisits() {
        SceneSetup setup;
        setup.iglos[0].groups = {3, 4};
        setup.iglos[0].stays = {6, 8};
        setup.iglos[0].cubes = {8, 10};
        PrepareSave({{"A"}}, 0);
        Start(setup);
        customers()->SetEnabled(false);
    }
    // Copies the pointers out, because customersInIglo is emptied by the release while tests still
    // follow the same visitors on their way out.
    std::vector<CustomerController*> Inside() const {
        std::vector<CustomerController*> out;
        for (auto& c : visitors()->customersInIglo) out.push_back(c.Get());
        return out;
    }
    // Runs until the group inside has lain down; the frame the last one did.
    int64_t UntilAllLying(int limit = 1800) {
        // The group is fixed before the wait begins, so later changes to the list don't matter.
        // With nobody inside the condition holds at once, so call this only after a group has been
        // taken.
        auto group = Inside();
        FramesUntil(
            [&] {
                for (auto* c : group)
                    if (c->currentActionState != E_CustomerActionState::lying) return false;
                return true;
            },
            limit);
        return eng::Time::frameCount();
    }
    // A group taken and lying by the fire.
    std::vector<CustomerController*> GroupLyingByTheFire() {
        // Three is exactly one group at level 0. The limits leave slack: a take check comes within
        // 180 frames and the fire 90 frames after the last visitor lies down.
        SpawnIntoLine(3);
        FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 400);
        auto group = Inside();
        UntilAllLying();
        FramesUntil([&] { return FireShown(); }, 200);
        return group;
    }
    static int Movement(CustomerController* c) { return c->animatorController->GetMovementState(); }
};

TEST_F(Visit, AGroupWaitsUntilAllItsPlacesStandInTheQueueAndGoesInTogether) {
    auto first = SpawnIntoLine(2);
    // Four seconds is longer than the 3 s between checks, so at least one check has looked at the
    // two visitors and left them.
    Frames(4 * 60);
    EXPECT_TRUE(visitors()->customersInIglo.empty()) << "two waiting are not a group of three";
    EXPECT_TRUE(visitors()->canTakeCustomer);
    SpawnIntoLine(1);
    ASSERT_EQ(Waiting(), 3);
    // The queue's order is noted now, since taking the group empties waitingCustomers.
    std::vector<CustomerController*> queue;
    for (auto& c : customers()->waitingCustomers) queue.push_back(c.Get());
    // Taken together at the next check, every 3 s.
    const int frames = FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 200);
    // 3 s at 60 frames a second is 180 frames, plus one for the frame in which the check acts.
    EXPECT_LE(frames, 181);
    const auto group = Inside();
    EXPECT_EQ(group, queue) << "in the order they arrived";
    EXPECT_EQ(Waiting(), 0);
    EXPECT_TRUE(customers()->FirstLine()->customersInLine.empty());
    EXPECT_FALSE(visitors()->canTakeCustomer);
    for (auto* c : group) {
        EXPECT_TRUE(c->hasEnteredArea);
        EXPECT_EQ(c->currentMovementState, E_CustomerMovementState::inBuilding);
    }
}

TEST_F(Visit, TheFireIsLitOneAndAHalfSecondsAfterTheLastLiesDownAndTheGroupStaysTheMeltTime) {
    SpawnIntoLine(3);
    FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 400);
    const auto group = Inside();
    // Each walks the door path, then the way in with the igloo walk, then to its own seat.
    FramesUntil([&] { return Movement(group[0]) == 2; }, 900);
    EXPECT_EQ(Movement(group[0]), 2);
    const int64_t lastDown = UntilAllLying();
    for (auto* c : group) EXPECT_EQ(c->animatorController->GetActionState(), 3);
    std::vector<SitPoint*> taken;
    for (auto& s : visitors()->sitPoints)
        if (s->isFull) taken.push_back(s.Get());
    ASSERT_EQ(taken.size(), 3u);
    // Each lies on a seat of its own.
    for (auto* c : group) {
        // A visitor matches a seat within 0.05 of its own position. The seat is then erased from
        // the list, so two visitors on one seat would leave the second without a match.
        auto on = std::find_if(taken.begin(), taken.end(), [&](SitPoint* s) {
            return glm::distance(c->transform()->position(), s->transform()->position()) < 0.05f;
        });
        ASSERT_NE(on, taken.end());
        taken.erase(on);
    }

    FramesUntil([&] { return FireShown(); }, 200);
    const int64_t fire = eng::Time::frameCount();
    EXPECT_NEAR(static_cast<double>(fire - lastDown), 90, 1) << "1.5 s after the last lay down";
    EXPECT_TRUE(structure()->_melting);
    EXPECT_TRUE(visitors()->removeCustomerCorRef.IsRunning());

    // Counted before the release, so the later comparison sees only the notes this group pays.
    const size_t notes = depot()->moneys.size();
    FramesUntil([&] { return visitors()->customersInIglo.empty(); }, 900);
    EXPECT_NEAR(static_cast<double>(eng::Time::frameCount() - fire), 6 * 60, 1) << "level 0 stays 6 s";
    EXPECT_FALSE(FireShown());
    EXPECT_FALSE(structure()->_melting);
    EXPECT_TRUE(level()->progressImage->activeSelf()) << "the label asks for ice again";
    EXPECT_EQ(depot()->moneys.size(), notes + 3) << "one note per place of the group";
    EXPECT_EQ(visitors()->notesPaidByReleases, 3);
    for (auto& s : visitors()->sitPoints) EXPECT_FALSE(s->isFull);
    EXPECT_TRUE(visitors()->canTakeCustomer);
}

TEST_F(Visit, ReleasedVisitorsLeaveInOrderAFifthOfASecondApartAndReturnToThePool) {
    const auto group = GroupLyingByTheFire();
    FramesUntil([&] { return visitors()->customersInIglo.empty(); }, 900);
    // The release frame is the zero point for the three departures. The positions are read in this
    // same frame, before the first visitor moves, so any later distance from them means it has set
    // off.
    const int64_t released = eng::Time::frameCount();
    std::vector<eng::Vec3> seats;
    for (auto* c : group) {
        EXPECT_EQ(c->currentActionState, E_CustomerActionState::nothing);
        seats.push_back(c->transform()->position());
    }
    // -1 means still on the seat. The wait ends when the third has left; if an earlier one had not
    // moved by then, its -1 would fail the timing check below.
    std::vector<int64_t> setOff(3, -1);
    FramesUntil([&] {
        for (size_t j = 0; j < 3; j++)
            if (setOff[j] < 0 && glm::distance(group[j]->transform()->position(), seats[j]) > 1e-4f) {
                setOff[j] = eng::Time::frameCount();
                EXPECT_EQ(Movement(group[j]), 2) << "the way out with the igloo walk";
            }
        return setOff[2] >= 0;
    }, 120);
    // A fifth of a second is 12 frames, so the three set off 1, 13 and 25 frames after the
    // release, give or take one.
    for (size_t j = 0; j < 3; j++) EXPECT_NEAR(static_cast<double>(setOff[j] - released), 1 + 12.0 * j, 1) << j;

    // The leave path, the leaving point, a spawn point, and back into the pool.
    FramesUntil([&] { return customers()->spawnedCustomers.empty(); }, 60 * 60);
    EXPECT_TRUE(customers()->spawnedCustomers.empty());
    for (auto* c : group) EXPECT_FALSE(c->gameObject()->activeSelf());
    // With the spawner off, the three visitors made by hand are the only ones that can be lying in
    // the pool.
    EXPECT_EQ(eng::ObjectPool::Get().CountInactive(Go("/Templates/Tourist")), 3);
}

TEST_F(Visit, NoOneElseIsTakenWhileAGroupIsInsideEvenWithSeatsFree) {
    SpawnIntoLine(6);
    FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 400);
    const auto group = Inside();
    ASSERT_EQ(group.size(), 3u);
    FramesUntil([&] {
        // Inside the condition, so the queue is checked again each time the wait tests it and not
        // just at the end.
        EXPECT_EQ(Waiting(), 3) << "the other three are left alone";
        return visitors()->customersInIglo.empty();
    }, 1200);
    ASSERT_TRUE(visitors()->customersInIglo.empty());
    // Refilled, the igloo takes the next three at a later check.
    SetHealth(1);
    FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 200);
    EXPECT_EQ(Waiting(), 0);
    // The second group must be the three who were left waiting, with nobody from the first among
    // them.
    for (auto* c : Inside()) EXPECT_EQ(std::count(group.begin(), group.end(), c), 0);
}

TEST_F(Visit, TheTakeCheckKeepsItsThreeSecondsOverTenChecks) {
    // Restarting at zero once the 3 s had passed lost a frame every check.
    visitors()->takeTimer = 0;
    // 1800 frames are ten full periods of 180, and the 3 extra frames show how much of the
    // eleventh has been counted.
    Frames(1800 + 3);
    EXPECT_EQ(visitors()->takeTimer.ticks(), 3 * eng::Time::kTicksPerSecond / 60) << "three frames into the eleventh";
}

TEST_F(Visit, TheNextGroupGoesInOnlyAtHalfHealthOrMore) {
    struct Case {
        float health;
        bool taken;
    };
    for (const Case c : {Case{0.49f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.health);
        StartVisits();
        SpawnIntoLine(3);
        SetHealth(c.health);
        // Zeroing the timer puts one check, and no second, inside the next 182 frames, so the
        // outcome rests on the health alone.
        visitors()->takeTimer = 0;
        Frames(3 * 60 + 2);
        EXPECT_EQ(!visitors()->customersInIglo.empty(), c.taken);
    }
}

TEST_F(Visit, ALevelChangedDuringTheStayPaysTheNewGroupSize) {
    GroupLyingByTheFire();
    // Three visitors are inside when the level rises. The payment follows the group size at the
    // time of release, so four notes fall for three people.
    iglo()->SetCurrentLevel(1, true);
    EXPECT_EQ(visitors()->currentMaxCustomerCount, 4);
    FramesUntil([&] { return visitors()->customersInIglo.empty(); }, 900);
    EXPECT_EQ(depot()->moneys.size(), 4u) << "four places at level 1";
    EXPECT_TRUE(visitors()->canTakeCustomer);
}

TEST_F(Visit, AnIglooThatMeltsSendsItsGroupOutAtOnceAndPaysBoth) {
    const auto group = GroupLyingByTheFire();
    iglo()->ChangeState(E_IgloStates::Melted);
    // No frame runs between the state change and these checks: the release, the notes and the save
    // all have to happen within ChangeState itself.
    EXPECT_TRUE(visitors()->customersInIglo.empty());
    EXPECT_EQ(depot()->moneys.size(), 3u + Iglo::kMeltedNotes) << "the group's notes and the igloo's own";
    EXPECT_FALSE(visitors()->removeCustomerCorRef.IsRunning()) << "the stay ends with the group";
    EXPECT_FALSE(FireShown());
    EXPECT_EQ(IgloRecord(ReadSaveFile(), "iglo-A")->spawnedMoneyCount, 8) << "every drop is in the file";
    for (auto* c : group) EXPECT_EQ(c->currentActionState, E_CustomerActionState::nothing);
    // Ten seconds outlast the 6 s stay, so a stay timer still running would have paid by now.
    Frames(10 * 60);
    EXPECT_EQ(depot()->moneys.size(), 8u) << "no late stay timer pays again";
}

TEST_F(Visit, AReleaseDuringTheMeltDelayLightsNoFireAndTheNextGroupStaysItsFullTime) {
    SpawnIntoLine(3);
    FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 400);
    UntilAllLying();
    Frames(30);  // 0.5 s into the 1.5 s delay
    ASSERT_FALSE(FireShown());
    // The igloo's own release (as melting does), before the fire.
    visitors()->ForceQuitAllCustomers();
    // 60 of the delay's 90 frames were left at the release. Waiting 180 goes well past the moment
    // the fire would have been lit.
    Frames(3 * 60);
    EXPECT_FALSE(FireShown()) << "no fire in an empty igloo";
    EXPECT_FALSE(structure()->_melting);
    EXPECT_FALSE(visitors()->removeCustomerCorRef.IsRunning());
    // The group pays its three notes even though the fire never burned.
    EXPECT_EQ(depot()->moneys.size(), 3u);

    // The next group gets its whole stay, counted from its own fire.
    SpawnIntoLine(3);
    FramesUntil([&] { return !visitors()->customersInIglo.empty(); }, 400);
    ASSERT_FALSE(visitors()->customersInIglo.empty());
    FramesUntil([&] { return FireShown(); }, 1800);
    const int64_t fire = eng::Time::frameCount();
    FramesUntil([&] { return visitors()->customersInIglo.empty(); }, 900);
    EXPECT_NEAR(static_cast<double>(eng::Time::frameCount() - fire), 6 * 60, 1);
    // Three notes from the group sent out early and three from this one.
    EXPECT_EQ(depot()->moneys.size(), 6u);
}

TEST_F(Visit, ReleasingAnEmptyIglooDropsNothing) {
    visitors()->ForceQuitAllCustomers();
    EXPECT_TRUE(depot()->moneys.empty());
    EXPECT_EQ(visitors()->notesPaidByReleases, 0);
    EXPECT_TRUE(visitors()->canTakeCustomer);
}

}  // namespace
