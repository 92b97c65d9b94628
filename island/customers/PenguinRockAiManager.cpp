/*
 * Brings visitors one by one to a rock's seats and sends them off together. Update takes the first
 * one waiting when the rock's turn comes; after the entry path EnterDock claims a seat, and
 * reaching it starts the service progress and the stay timer. When the timer runs out,
 * ForceQuitallCustomers stops the melting, sends the group along the leave path, drops the notes
 * and frees the seats. The steps are chained through each visitor's onCompletePath, which is
 * filled before the walk is ordered.
 */
#include "island/customers/PenguinRockAiManager.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/SitPoint.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"

namespace {
// Empty references are skipped in both lists at once, so position and rotation stay paired by
// index.
void TakePath(const std::vector<eng::Ref<eng::Transform>>& points, std::vector<eng::Vec3>& pos,
              std::vector<eng::Quat>& rot) {
    pos.clear();
    rot.clear();
    for (auto& p : points)
        if (p) {
            pos.push_back(p->position());
            rot.push_back(p->localRotation);
        }
}
}  // namespace

void PenguinRockAiManager::TakePaths() {
    // The paths are copied once, and waypoints moved later have no effect. The methods that send
    // visitors walking call this too, so they work even before Start has run.
    if (pathsTaken_) return;
    pathsTaken_ = true;
    TakePath(waypoints, waypointsPos, waypointsRot);
    TakePath(leaveWaypoints, leaveWaypointsPos, leaveWaypointsRot);
}

void PenguinRockAiManager::Start() { TakePaths(); }

void PenguinRockAiManager::Update() {
    PenguinRock* rock = parentPenguinRock.Get();
    CustomerManager* manager = CustomerManager::instance.Get();
    if (rock->currentState != E_BuildingStates::InService) {
        if (manager) manager->DropGroupWish(this);
        return;
    }
    takeTimer.Count();
    if (!takeTimer.Due(kTakeInterval)) return;
    takeTimer.Restart(kTakeInterval);
    PenguinRocksBuilder* builder = rock->penguinRocksBuilder.Get();
    if (!manager || !builder) return;
    // Visitors count from the moment they are taken, including those still walking in. Ice at
    // exactly half is already too little.
    if (static_cast<int>(customers.size()) >= maxCustomerCount || !(builder->currentHealth() > 0.5f)) {
        manager->DropGroupWish(this);
        return;
    }
    // A rock takes one visitor at a time, in turn with the buildings that wait for a whole group. It
    // keeps its place in turn while a seat is still free: queued again behind every group for each
    // visitor, it served next to nobody once the igloos took large groups.
    if (!manager->CanTakeGroup(this, 1)) return;
    TakeAvailableCustomer(manager->GetFirstWaitingCustomer());
    // With the last place filled the rock gives up its turn at once, without waiting for the next
    // interval.
    if (static_cast<int>(customers.size()) >= maxCustomerCount) manager->DropGroupWish(this);
}

void PenguinRockAiManager::TakeAvailableCustomer(CustomerController* customer) {
    if (!customer) return;
    TakePaths();
    customer->hasEnteredArea = true;
    eng::Ref<PenguinRockAiManager> self(this);
    eng::Ref<CustomerController> c(customer);
    customer->onCompletePath.Set([self, c] {
        if (self && c) self->EnterDock(c.Get());
    });
    customer->MoveToGivenPosInOrder(waypointsPos, waypointsRot);
    if (CustomerManager* manager = CustomerManager::instance.Get()) manager->RemoveCustomerFromWaitingList(customer);
    customer->ChangeMovementState(E_CustomerMovementState::inBuilding);
    // Listed before arrival, so the next check in Update already counts this visitor against the
    // limit.
    AddCustomerToList(customer);
}

void PenguinRockAiManager::EnterDock(CustomerController* customer) {
    if (!customer) return;
    SitPoint* spot = FindSitPoint();
    if (!spot) return;
    eng::Ref<PenguinRockAiManager> self(this);
    eng::Ref<CustomerController> c(customer);
    // Reaching the seat starts the service progress, raises the camera and restarts the stay
    // timer.
    customer->onCompletePath.Set([self] {
        if (!self) return;
        self->parentPenguinRock->penguinRocksBuilder->StartInServiceProgress();
    });
    // The camera comes up and flashes while the visitor stands at its spot.
    customer->onCompletePath.Add([c] {
        if (c) c->ChangeActionState(E_CustomerActionState::camera);
    });
    customer->onCompletePath.Add([self] {
        if (self) self->StartRemoveCustomerTimer();
    });
    customer->MoveToGivenPosInOrder({spot->transform()->position()}, {spot->transform()->rotation()});
}

// Marks the seat full as it hands it out, so a second visitor cannot be given it while the first
// is still on the way.
SitPoint* PenguinRockAiManager::FindSitPoint() {
    for (auto& s : sitpoints)
        if (s && !s->isFull) {
            s->SetFull();
            return s.Get();
        }
    return nullptr;
}

void PenguinRockAiManager::AddCustomerToList(CustomerController* customer) {
    if (!IfGivenCustomerContainsInside(customer)) customers.emplace_back(customer);
}

bool PenguinRockAiManager::IfGivenCustomerContainsInside(CustomerController* customer) const {
    return std::any_of(customers.begin(), customers.end(),
                       [&](const eng::Ref<CustomerController>& c) { return c.Get() == customer; });
}

// Each arrival restarts the wait, so the stay runs from the latest one. With a stay of 10 seconds
// and arrivals at 0 and 4, the group leaves at 14.
void PenguinRockAiManager::StartRemoveCustomerTimer() {
    StopTask(removeCorRef);
    removeCorRef = StartTask(RemoveCustomerTimer());
}

eng::Task PenguinRockAiManager::RemoveCustomerTimer() {
    co_await eng::Seconds(stayTimePerCustomer);
    ForceQuitallCustomers();
    // The wait is over, so the next arrival finds no old timer to stop.
    removeCorRef = {};
}

void PenguinRockAiManager::ForceQuitallCustomers() {
    PenguinRock* rock = parentPenguinRock.Get();
    PenguinRocksBuilder* builder = rock->penguinRocksBuilder.Get();
    if (builder) {
        builder->StopMelting();
        builder->CheckProgressText();
    }
    // The same limit at which Update stops taking visitors: a rock in service with half its ice or
    // less also hides its penguins.
    if (rock && builder && builder->currentHealth() <= 0.5f && rock->currentState == E_BuildingStates::InService &&
        rock->penguinManager)
        rock->penguinManager->HidePenguins();
    ForceQuitAllCustomersCor();
    SpawnMoneyOnLeave();
    // Every seat is freed, which fits because the whole visitor list was emptied above.
    for (auto& s : sitpoints)
        if (s) s->SetEmpty();
}

void PenguinRockAiManager::ForceQuitAllCustomersCor() {
    TakePaths();
    // Counts only visitors that still exist, so the delays run 0, 1, 2 times the stagger without
    // gaps and the served figure stays true.
    int i = 0;
    for (auto& ref : customers) {
        CustomerController* c = ref.Get();
        if (!c) continue;
        eng::Ref<CustomerController> cr(c);
        c->onCompletePath.Set([cr] {
            if (cr) cr->LeaveArea();
        });
        c->MoveToGivenPosInOrderWithDelay(leaveWaypointsPos, leaveWaypointsRot, kLeaveStagger * static_cast<float>(i));
        c->ChangeActionState(E_CustomerActionState::nothing);
        i++;
    }
    const PenguinRock* rock = parentPenguinRock.Get();
    IslandStats::Served(rock->ID, "rock", maxCustomerCount, i);
    customers.clear();
}

void PenguinRockAiManager::SpawnMoneyOnLeave() {
    // A fixed number of notes per call, however many visitors leave.
    parentPenguinRock->moneyDepotRef->SpawnMultipleMoney(kNotesPerRelease);
}

// Sends off the visitor taken earliest. The entry is erased before the null check, so a dead
// reference is cleared out too, but pays nothing.
void PenguinRockAiManager::ForceQuitOneCustomer() {
    if (customers.empty()) return;
    CustomerController* c = customers.front().Get();
    customers.erase(customers.begin());
    if (!c) return;
    const PenguinRock* rock = parentPenguinRock.Get();
    IslandStats::Served(rock->ID, "rock", maxCustomerCount, 1);
    eng::Ref<CustomerController> cr(c);
    eng::Ref<PenguinRockAiManager> self(this);
    c->onCompletePath.Clear();
    c->onCompletePath.Add([cr] {
        if (cr) cr->LeaveArea();
    });
    // Here the notes drop only when the visitor has finished the leave path, whereas a full
    // release drops them at once.
    c->onCompletePath.Add([self] {
        if (self) self->SpawnMoneyOnLeave();
    });
    c->MoveToGivenPosInOrderTrans(customerLeavePoints);
}
