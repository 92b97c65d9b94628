/*
 * Gives each customer sent here the next place behind the line's position and walks it there. On
 * arrival the customer is noted as ready and joins the manager's queue. When one is removed, the
 * others are sent to their new places, and their arrival callback runs again, so both ready lists
 * refuse duplicates. A customer with hasEnteredArea set belongs to a building and is ignored here.
 */
#include "island/customers/CustomerWaitingLine.h"

#include <algorithm>

#include "engine/Reflect.h"
#include "island/customers/CustomerAnimatorController.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"

namespace {
bool Contains(const std::vector<eng::Ref<CustomerController>>& list, const CustomerController* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}
}  // namespace

void CustomerWaitingLine::Prune() {
    auto gone = [](const eng::Ref<CustomerController>& r) { return !r; };
    std::erase_if(customersInLine, gone);
    std::erase_if(readyCustomers, gone);
}

// The target gives its local rotation; without one the line's own world rotation is used.
eng::Quat CustomerWaitingLine::Facing() const {
    eng::Transform* t = rotateTarget.Get();
    return t ? t->localRotation : transform()->rotation();
}

// Index 0 is the line's own position. With lineSpace 1.5, index 2 lies 3 units behind it.
eng::Vec3 CustomerWaitingLine::PlacePosition(int index) {
    // Read afresh at each use: the line may have been moved.
    const eng::Transform* t = transform();
    return t->position() - t->forward() * lineSpace * static_cast<float>(index);
}

eng::Vec3 CustomerWaitingLine::FindLinePos() {
    Prune();
    return PlacePosition(static_cast<int>(customersInLine.size()));
}

void CustomerWaitingLine::AIGetHere(CustomerController* customer) {
    if (!customer || customer->hasEnteredArea) return;
    // Read before the customer is added, so the index equals the number already in line: with
    // three standing, the newcomer gets index 3.
    const eng::Vec3 place = FindLinePos();
    eng::Ref<CustomerWaitingLine> self = this;
    eng::Ref<CustomerController> who = customer;
    // Set before the walk starts, since a walk may end at once.
    customer->onCompletePath.Set([self, who] {
        if (self && who) self->AddToReadyCustomers(who.Get());
    });
    customer->MoveTo(place, Facing());
    if (!Contains(customersInLine, customer)) customersInLine.emplace_back(customer);
    customer->targetLine = this;
    customer->SetAnimMovement(1);
}

void CustomerWaitingLine::AddToReadyCustomers(CustomerController* customer) {
    if (!customer || customer->hasEnteredArea) return;
    if (!Contains(readyCustomers, customer)) readyCustomers.emplace_back(customer);
    if (CustomerManager* m = CustomerManager::instance.Get()) m->AddCustomerToWaiting(customer);
}

void CustomerWaitingLine::RemoveCustomer(CustomerController* customer) {
    std::erase(readyCustomers, eng::Ref<CustomerController>(customer));
    // Erased before the line closes up, or the customer, already sent to its building, would be
    // given a place in line again.
    std::erase(customersInLine, eng::Ref<CustomerController>(customer));
    ReArrengeLine();
}

void CustomerWaitingLine::ReArrengeLine() {
    Prune();
    // Over a copy: a walk that ends at once may call back into the line.
    auto line = customersInLine;
    const eng::Quat facing = Facing();
    for (size_t i = 0; i < line.size(); i++)
        if (CustomerController* c = line[i].Get()) c->MoveTo(PlacePosition(static_cast<int>(i)), facing);
}
