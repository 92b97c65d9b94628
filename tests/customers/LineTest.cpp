// The waiting line: places behind the line's position, the queue in order of arrival, closing up
// when a customer is taken, and customers a building has taken being ignored.
#include "tests/customers/CustomerFixture.h"

using namespace custtest;
using eng::Vec3;

namespace {

class Line : public CustomerScene {
protected:
    // A customer spawned and moved to `at` before it is handed to the line.
    CustomerController* SpawnAt(Vec3 at) {
        CustomerController* c = Spawn();
        c->transform()->SetPosition(at);
        return c;
    }
    Vec3 Place(int i) { return line->transform()->position() - line->transform()->forward() * line->lineSpace * float(i); }
    void ExpectAtPlace(CustomerController* c, int i) {
        EXPECT_LT(FlatDistance(c->transform()->position(), Place(i)), 0.06f) << "place " << i;
        EXPECT_LT(YawGap(Yaw(c->transform()->rotation()), 30), 0.5f) << "facing at place " << i;
    }
};

TEST_F(Line, PlacesRunBackFromTheLineAndFaceTheRotateTarget) {
    // The line is turned: places follow its own forward, read when used.
    line->transform()->SetRotation(eng::Euler(Vec3(0, 90, 0)));
    CustomerController* a = SpawnAt({2, 0, 2});
    CustomerController* b = SpawnAt({2, 0, 3});
    CustomerController* c = SpawnAt({2, 0, 4});
    SettleLine();
    ExpectAtPlace(a, 0);
    EXPECT_LT(FlatDistance(a->transform()->position(), {0, 0, 6}), 0.06f);
    ExpectAtPlace(b, 1);
    ExpectAtPlace(c, 2);
    EXPECT_LT(FlatDistance(c->transform()->position(), {-3, 0, 6}), 0.06f) << "2 x lineSpace behind";
    EXPECT_EQ(MovementParam(c), 0);
    EXPECT_EQ(manager->waitingCustomers.size(), 3u);
    EXPECT_EQ(line->readyCustomers.size(), 3u);
}

TEST_F(Line, TheQueueFollowsArrivalWhileThePlacesFollowTheOrderSent) {
    CustomerController* far = SpawnAt({-30, 0, 6});
    CustomerController* near = SpawnAt({1, 0, 3});
    world.RunSeconds(4);
    // The near one arrived first although it stands behind.
    ASSERT_EQ(manager->waitingCustomers.size(), 1u);
    EXPECT_EQ(manager->waitingCustomers[0].Get(), near);
    EXPECT_FALSE(manager->HaveXCustomerWaiting(2));
    SettleLine(14);
    ASSERT_EQ(manager->waitingCustomers.size(), 2u);
    EXPECT_EQ(manager->waitingCustomers[1].Get(), far);
    ExpectAtPlace(far, 0);
    ExpectAtPlace(near, 1);
    EXPECT_EQ(manager->GetFirstWaitingCustomer(), near);
    EXPECT_EQ(manager->GetFirstWaitingCustomer(), far);
    EXPECT_EQ(manager->GetFirstWaitingCustomer(), nullptr);
    EXPECT_FALSE(manager->HaveAnyCustomerWaiting());
}

TEST_F(Line, AThirdStillOnItsWayIsNotWaiting) {
    SpawnAt({0, 0, 4});
    SpawnAt({0, 0, 3});
    SettleLine();
    CustomerController* late = SpawnAt({-20, 0, 0});
    world.RunSeconds(2);
    EXPECT_TRUE(late->IsWalking());
    EXPECT_TRUE(manager->HaveXCustomerWaiting(2));
    EXPECT_FALSE(manager->HaveXCustomerWaiting(3));
    SettleLine();
    EXPECT_TRUE(manager->HaveXCustomerWaiting(3));
}

TEST_F(Line, TakingTheFirstOfFourMovesTheOthersUpOnePlace) {
    std::vector<CustomerController*> cs;
    // Each a little farther from its place than the one before, so they also arrive in order.
    for (int i = 0; i < 4; i++) cs.push_back(SpawnAt(Place(i) + Vec3(1 + 0.3f * i, 0, 0)));
    SettleLine();
    for (int i = 0; i < 4; i++) ExpectAtPlace(cs[i], i);

    // What a visitor manager does when it takes a customer.
    CustomerController* first = manager->GetFirstWaitingCustomer();
    ASSERT_EQ(first, cs[0]);
    first->hasEnteredArea = true;
    first->onCompletePath.Clear();
    first->MoveTo({8, 0, 8}, eng::Identity());
    manager->RemoveCustomerFromWaitingList(first);
    first->ChangeMovementState(E_CustomerMovementState::inBuilding);

    ASSERT_EQ(line->customersInLine.size(), 3u);
    for (int i = 1; i < 4; i++) EXPECT_TRUE(cs[i]->IsWalking()) << i;
    world.RunSeconds(2);
    for (int i = 1; i < 4; i++) ExpectAtPlace(cs[i], i - 1);
    // Each passed its arrival callback again without being queued twice.
    EXPECT_EQ(manager->waitingCustomers.size(), 3u);
    EXPECT_EQ(line->readyCustomers.size(), 3u);
    world.RunSeconds(3);
    EXPECT_LT(FlatDistance(first->transform()->position(), {8, 0, 8}), 0.06f) << "the taken one was not called back";
    EXPECT_FALSE(InQueue(first));
}

TEST_F(Line, CustomersABuildingHasTakenAreIgnored) {
    CustomerController* c = SpawnAt({0, 0, 0});
    c->hasEnteredArea = true;
    world.RunSeconds(0.2);  // the hand-over happened and did nothing
    EXPECT_TRUE(line->customersInLine.empty());
    EXPECT_FALSE(c->IsWalking());
    line->AddToReadyCustomers(c);
    EXPECT_TRUE(line->readyCustomers.empty());
    EXPECT_FALSE(manager->HaveAnyCustomerWaiting());

    // Taken while walking to its place: arriving later adds nothing.
    CustomerController* d = SpawnAt({-10, 0, 6});
    world.RunSeconds(1);
    ASSERT_TRUE(d->IsWalking());
    d->hasEnteredArea = true;
    world.RunSeconds(8);
    EXPECT_TRUE(line->readyCustomers.empty());
    EXPECT_FALSE(manager->HaveAnyCustomerWaiting());
}

TEST_F(Line, ARearrangedLineOnlyTurnsThoseAlreadyInPlace) {
    CustomerController* a = SpawnAt({0, 0, 4});
    SettleLine();
    const Vec3 at = a->transform()->position();
    a->transform()->SetRotation(eng::Euler(Vec3(0, -100, 0)));
    line->ReArrengeLine();
    world.RunSeconds(0.5);
    EXPECT_LT(FlatDistance(a->transform()->position(), at), 1e-4f);
    EXPECT_LT(YawGap(Yaw(a->transform()->rotation()), 30), 0.5f);
    EXPECT_EQ(manager->waitingCustomers.size(), 1u);
}

}  // namespace
