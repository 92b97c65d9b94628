// A penguin rock's visitors: one customer per check walks up to a viewing spot and photographs the
// penguins; all leave together a while after the latest arrival, and every release pays 4 notes.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PeriodTimer.h"
#include "engine/Task.h"

class PenguinRock;
class CustomerController;
class SitPoint;

class PenguinRockAiManager : public eng::Component {
public:
    float stayTimePerCustomer = 0;
    eng::Ref<PenguinRock> parentPenguinRock;
    // Optional, this and the way out and seats below: the bare test rocks have none, and their
    // visitors then walk no path out and take no seat.
    std::vector<eng::Ref<eng::GameObject>> customerLeavePoints;
    std::vector<eng::Ref<CustomerController>> customers;
    int maxCustomerCount = 0;
    std::vector<eng::Ref<eng::Transform>> waypoints;
    std::vector<eng::Ref<eng::Transform>> leaveWaypoints;
    std::vector<eng::Ref<SitPoint>> sitpoints;
    eng::PeriodTimer takeTimer{eng::DueWhen::Passed};
    eng::TaskHandle removeCorRef;
    std::vector<eng::Vec3> waypointsPos;
    std::vector<eng::Quat> waypointsRot;
    std::vector<eng::Vec3> leaveWaypointsPos;
    std::vector<eng::Quat> leaveWaypointsRot;

    static constexpr float kTakeInterval = 4.0f;
    static constexpr float kLeaveStagger = 0.2f;
    static constexpr int kNotesPerRelease = 4;

    void StartRemoveCustomerTimer();
    void ForceQuitallCustomers();
    void ForceQuitAllCustomersCor();
    void SpawnMoneyOnLeave();
    void ForceQuitOneCustomer();
    void TakeAvailableCustomer(CustomerController* customer);
    void EnterDock(CustomerController* customer);
    SitPoint* FindSitPoint();
    void AddCustomerToList(CustomerController* customer);
    bool IfGivenCustomerContainsInside(CustomerController* customer) const;

    void Start() override;
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("stayTimePerCustomer", &PenguinRockAiManager::stayTimePerCustomer);
        f.Required("parentPenguinRock", &PenguinRockAiManager::parentPenguinRock);
        f("customerLeavePoints", &PenguinRockAiManager::customerLeavePoints);
        f("maxCustomerCount", &PenguinRockAiManager::maxCustomerCount);
        f.Required("waypoints", &PenguinRockAiManager::waypoints);
        f("leaveWaypoints", &PenguinRockAiManager::leaveWaypoints);
        f("sitpoints", &PenguinRockAiManager::sitpoints);
        f.Method("StartRemoveCustomerTimer", &PenguinRockAiManager::StartRemoveCustomerTimer);
        f.Method("ForceQuitallCustomers", &PenguinRockAiManager::ForceQuitallCustomers);
        f.Method("SpawnMoneyOnLeave", &PenguinRockAiManager::SpawnMoneyOnLeave);
        f.Method("ForceQuitOneCustomer", &PenguinRockAiManager::ForceQuitOneCustomer);
    }

private:
    eng::Task RemoveCustomerTimer();
    void TakePaths();
    bool pathsTaken_ = false;
};
