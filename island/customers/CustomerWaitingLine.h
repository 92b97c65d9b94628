// A waiting line running backwards from its own position: place i lies lineSpace x i behind it.
// Customers take places in the order they are sent; they join the manager's queue as they arrive.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

class CustomerController;

class CustomerWaitingLine : public eng::Component {
public:
    float lineSpace = 1;
    std::vector<eng::Ref<CustomerController>> customersInLine;
    std::vector<eng::Ref<CustomerController>> readyCustomers;
    eng::Ref<eng::Transform> rotateTarget;

    void AIGetHere(CustomerController* customer);
    void AddToReadyCustomers(CustomerController* customer);
    void RemoveCustomer(CustomerController* customer);
    // The next free place.
    eng::Vec3 FindLinePos();
    eng::Vec3 PlacePosition(int index);
    void ReArrengeLine();

    template <class F> static void Reflect(F& f) {
        f("lineSpace", &CustomerWaitingLine::lineSpace);
        f("customersInLine", &CustomerWaitingLine::customersInLine);
        f("readyCustomers", &CustomerWaitingLine::readyCustomers);
        f("rotateTarget", &CustomerWaitingLine::rotateTarget);
        f.Method("ReArrengeLine", &CustomerWaitingLine::ReArrengeLine);
    }

private:
    eng::Quat Facing() const;
    void Prune();
};
