/*
 * Every few seconds asks the customer manager for a full group while the dock is in service,
 * healthy enough and not full. Each visitor taken walks to the arrive point, then EnterDock gives
 * it a free seat, where its arrival starts the dock's service progress and its fishing. The steps
 * are chained through onCompletePath, which each stage replaces before it starts the next walk.
 * ForceQuitallCustomers, called by the leave timer among others, sends the group out, pays for it
 * and frees the seats.
 */
#include "island/customers/IceDockAiManager.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/SitPoint.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"

// Runs once, from Start or from the first visitor taken, whichever comes first. The positions are
// fixed then, so moving the points later does not move the walk.
void IceDockAiManager::TakePoints() {
    if (pointsTaken_) return;
    pointsTaken_ = true;
    v3customerArrivePoints.clear();
    for (auto& p : customerArrivePoints) v3customerArrivePoints.push_back(p->position());
}

void IceDockAiManager::Start() { TakePoints(); }

void IceDockAiManager::Update() {
    IceDock* dock = parentIceDock.Get();
    CustomerManager* manager = CustomerManager::instance.Get();
    if (dock->currentState != E_IceDockStates::InService) {
        // A wish left behind by a dock out of service would hold back the buildings that wished
        // after it.
        if (manager) manager->DropGroupWish(this);
        return;
    }
    takeTimer.Count();
    if (!takeTimer.Due(kTakeInterval)) return;
    takeTimer.Restart(kTakeInterval);
    IceDockBuildScript* script = dock->iceDockBuildScript.Get();
    if (!manager || !script) return;
    // Health must be above 0.5: exactly 0.5 turns visitors away, and so does a NaN, because the
    // comparison is negated.
    if (static_cast<int>(customersInside.size()) >= maxCustomerCount || !(script->currentHealth() > 0.5f)) {
        manager->DropGroupWish(this);
        return;
    }
    if (!manager->CanTakeGroup(this, maxCustomerCount)) return;
    manager->DropGroupWish(this);
    // CanTakeGroup has just found at least this many in the queue.
    for (int i = 0; i < maxCustomerCount; i++) TakeAvailableCustomer(manager->GetFirstWaitingCustomer());
}

void IceDockAiManager::TakeAvailableCustomer(CustomerController* customer) {
    if (!customer) return;
    TakePoints();
    // Taking one more at a full dock first sends the present group off.
    if (static_cast<int>(customersInside.size()) >= maxCustomerCount) ForceQuitallCustomers();
    // Set before the customer leaves the line, so that the line no longer accepts it as ready or
    // gives it a place.
    customer->hasEnteredArea = true;
    eng::Ref<IceDockAiManager> self(this);
    eng::Ref<CustomerController> c(customer);
    customer->onCompletePath.Set([self, c] {
        if (self && c) self->EnterDock(c.Get());
    });
    if (!v3customerArrivePoints.empty())
        customer->MoveTo(v3customerArrivePoints[0], customerArrivePoints[0]->localRotation);
    if (CustomerManager* manager = CustomerManager::instance.Get()) manager->RemoveCustomerFromWaitingList(customer);
    customer->ChangeMovementState(E_CustomerMovementState::inBuilding);
    AddCustomerToList(customer);
}

void IceDockAiManager::EnterDock(CustomerController* customer) {
    if (!customer) return;
    SitPoint* spot = FindSitPoint();
    // With no free seat the visitor stays at the arrive point and starts no service progress.
    if (!spot) return;
    eng::Ref<IceDockAiManager> self(this);
    eng::Ref<CustomerController> c(customer);
    // Replaces the callback that led here, which would otherwise run again at the seat and claim a
    // second one.
    customer->onCompletePath.Set([self] {
        if (!self) return;
        self->parentIceDock->iceDockBuildScript->StartInServiceProgress();
    });
    // Out comes the rod.
    customer->onCompletePath.Add([c] {
        if (c) c->ChangeActionState(E_CustomerActionState::fishing);
    });
    customer->MoveToGivenPosInOrder({spot->transform()->position()}, {spot->transform()->localRotation});
}

// The seat is marked full as soon as it is found, while its visitor is still walking, so another
// arriving meanwhile gets a different one.
SitPoint* IceDockAiManager::FindSitPoint() {
    for (auto& s : sitPoints)
        if (s && !s->isFull) {
            s->SetFull();
            return s.Get();
        }
    return nullptr;
}

void IceDockAiManager::AddCustomerToList(CustomerController* customer) {
    if (!IfGivenCustomerContainsInside(customer)) customersInside.emplace_back(customer);
}

bool IceDockAiManager::IfGivenCustomerContainsInside(CustomerController* customer) const {
    return std::any_of(customersInside.begin(), customersInside.end(),
                       [&](const eng::Ref<CustomerController>& c) { return c.Get() == customer; });
}

// A second call starts the wait over: with a wait of 10 seconds and calls at 0 and 3, the group
// leaves at 13.
void IceDockAiManager::StartCustomerleaveTimer() {
    StopTask(removeCorRef);
    removeCorRef = StartTask(CustomerLeaveTimer());
}

eng::Task IceDockAiManager::CustomerLeaveTimer() {
    co_await eng::Seconds(waitTimePerCustomerGroup);
    ForceQuitallCustomers();
    removeCorRef = {};
}

// Melting is stopped and the seats are freed even when nobody is inside; stats and pay come only
// with a group.
void IceDockAiManager::ForceQuitallCustomers() {
    if (!customersInside.empty()) ForceQuitAllCustomersCor();
    parentIceDock->iceDockBuildScript->StopMelting();
    for (auto& s : sitPoints)
        if (s) s->SetEmpty();
}

void IceDockAiManager::ForceQuitAllCustomersCor() {
    IceDock* dock = parentIceDock.Get();
    dock->iceDockBuildScript->CheckProgressText();
    std::vector<eng::Vec3> pos;
    std::vector<eng::Quat> rot;
    for (auto& p : leaveWaypoints)
        if (p) {
            pos.push_back(p->position());
            rot.push_back(p->localRotation);
        }
    // Counts live visitors only, so a vanished one leaves no gap in the stagger: three visitors
    // start at 0, 0.2 and 0.4 seconds.
    int i = 0;
    for (auto& ref : customersInside) {
        CustomerController* c = ref.Get();
        if (!c) continue;
        eng::Ref<CustomerController> cr(c);
        c->onCompletePath.Set([cr] {
            if (cr) cr->LeaveArea();
        });
        c->ChangeActionState(E_CustomerActionState::nothing);
        c->MoveToGivenPosInOrderWithDelay(pos, rot, kLeaveStagger * static_cast<float>(i));
        i++;
    }
    IslandStats::Served(dock->ID, "dock", maxCustomerCount, i);
    customersInside.clear();
    // The pay is the same however many of the group are still there.
    dock->moneyDepotRef->SpawnMultipleMoney(kNotesPerGroup);
}
