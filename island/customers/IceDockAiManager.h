// An ice dock's visitors: a whole group walks to the dock and fishes at its spots; the group leaves
// a while after the latest arrival and pays 5 notes.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PeriodTimer.h"
#include "engine/Task.h"

class IceDock;
class CustomerController;
class SitPoint;

class IceDockAiManager : public eng::Component {
public:
    eng::Ref<IceDock> parentIceDock;
    std::vector<eng::Ref<eng::Transform>> customerArrivePoints;
    std::vector<eng::Ref<CustomerController>> customersInside;
    int maxCustomerCount = 0;
    float waitTimePerCustomerGroup = 0;
    // Optional, the seats and the way out: the bare test docks have none, and their visitors then
    // take no seat and walk no path out.
    std::vector<eng::Ref<SitPoint>> sitPoints;
    std::vector<eng::Ref<eng::Transform>> leaveWaypoints;
    std::vector<eng::Vec3> v3customerArrivePoints;
    eng::TaskHandle removeCorRef;
    eng::PeriodTimer takeTimer{eng::DueWhen::Passed};

    static constexpr float kTakeInterval = 4.0f;
    static constexpr float kLeaveStagger = 0.2f;
    static constexpr int kNotesPerGroup = 5;

    void StartCustomerleaveTimer();
    void ForceQuitallCustomers();
    void ForceQuitAllCustomersCor();
    void TakeAvailableCustomer(CustomerController* customer);
    void EnterDock(CustomerController* customer);
    SitPoint* FindSitPoint();
    void AddCustomerToList(CustomerController* customer);
    bool IfGivenCustomerContainsInside(CustomerController* customer) const;

    void Start() override;
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f.Required("parentIceDock", &IceDockAiManager::parentIceDock);
        f.Required("customerArrivePoints", &IceDockAiManager::customerArrivePoints);
        f("maxCustomerCount", &IceDockAiManager::maxCustomerCount);
        f("waitTimePerCustomerGroup", &IceDockAiManager::waitTimePerCustomerGroup);
        f("sitPoints", &IceDockAiManager::sitPoints);
        f("leaveWaypoints", &IceDockAiManager::leaveWaypoints);
        f.Method("StartCustomerleaveTimer", &IceDockAiManager::StartCustomerleaveTimer);
        f.Method("ForceQuitallCustomers", &IceDockAiManager::ForceQuitallCustomers);
    }

private:
    eng::Task CustomerLeaveTimer();
    void TakePoints();
    bool pointsTaken_ = false;
};
