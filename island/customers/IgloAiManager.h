// An igloo's visitor manager: takes a whole group from the waiting queue while the igloo serves and
// its ice is at least half intact, walks them in to lie by the fire, and sends them out when the
// stay is over or the igloo melts, dropping one note per place of the group into the money depot.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PeriodTimer.h"
#include "engine/Task.h"

class Iglo;
class IgloBuildScript;
class CustomerController;
class SitPoint;

class IgloAiManager : public eng::Component {
public:
    static constexpr float kTakeInterval = 3;
    static constexpr float kMinHealthToTake = 0.5f;
    static constexpr float kExitStagger = 0.2f;

    eng::Ref<Iglo> parentIglo;
    std::vector<eng::Ref<CustomerController>> customersInIglo;
    int currentMaxCustomerCount = 0;
    std::vector<eng::Ref<SitPoint>> sitPoints;
    // Optional, the paths: the bare test igloos have none, and their visitors then walk no path.
    std::vector<eng::Ref<eng::Transform>> waypoints;
    std::vector<eng::Ref<eng::Transform>> Enter;
    std::vector<eng::Ref<eng::Transform>> Exit;
    std::vector<eng::Ref<eng::Transform>> leaveWaypoints;
    std::vector<int> maxCustomerCountByLevel;
    bool canTakeCustomer = true;
    std::vector<eng::Vec3> waypointLocations;
    std::vector<eng::Quat> waypointRotations;
    std::vector<eng::Vec3> leaveWaypointLocations;
    std::vector<eng::Quat> leaveWaypointRotations;
    std::vector<eng::Vec3> enterances;
    std::vector<eng::Quat> enterancesRot;
    std::vector<eng::Vec3> exits;
    std::vector<eng::Quat> exitsRot;
    eng::PeriodTimer takeTimer{eng::DueWhen::Passed};
    eng::TaskHandle removeCustomerCorRef;

    void UpdateLevelDefaults();
    int GetCurrentLevelsMaxCustomerCount() const;
    // Restarts the stay: the group is released after the level's totalMeltTime.
    void StartCustomerleaveTimer();
    // Releases the group (if any) and pays one note per place of the group.
    void ForceQuitAllCustomers();

    void TakeAvailableCustomer(CustomerController* customer);
    void EnterIglo(CustomerController* customer);
    void EnterSitPoint(CustomerController* customer);
    SitPoint* FindSitPoint();
    void MoveOnLeaveWaypoints(CustomerController* customer);
    void ChangeMovementStateOfCustomer(CustomerController* customer);
    void AddCustomerToList(CustomerController* customer);
    bool IfGivenCustomerContainsInside(CustomerController* customer) const;

    // Notes dropped by releases so far, by the pay rule, and visitors released (the run's figures).
    int notesPaidByReleases = 0;
    int customersServed = 0;

    // Scene check at load: every level has a group size, and each group fits the seats and the
    // customer cap. Throws eng::SceneError naming the igloo.
    void CheckScene() const;

    void Start() override;
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f.Required("parentIglo", &IgloAiManager::parentIglo);
        f("customersInIglo", &IgloAiManager::customersInIglo);
        f("currentMaxCustomerCount", &IgloAiManager::currentMaxCustomerCount);
        f.Required("sitPoints", &IgloAiManager::sitPoints);
        f("waypoints", &IgloAiManager::waypoints);
        f("Enter", &IgloAiManager::Enter);
        f("Exit", &IgloAiManager::Exit);
        f("leaveWaypoints", &IgloAiManager::leaveWaypoints);
        f("maxCustomerCountByLevel", &IgloAiManager::maxCustomerCountByLevel);
        f("canTakeCustomer", &IgloAiManager::canTakeCustomer);
        f("takeTimer", &IgloAiManager::takeTimer);
        f.Method("UpdateLevelDefaults", &IgloAiManager::UpdateLevelDefaults);
        f.Method("StartCustomerleaveTimer", &IgloAiManager::StartCustomerleaveTimer);
        f.Method("ForceQuitAllCustomers", &IgloAiManager::ForceQuitAllCustomers);
    }

private:
    IgloBuildScript* LevelInUse() const;
    eng::Task RemoveCustomerTimer();
};
