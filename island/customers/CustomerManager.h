// The island's single source of customers: once a building is in service it spawns tourists from
// the object pool at random intervals, up to a cap that grows with the buildings in service, and
// sends each to the waiting line. Owns the waiting queue the visitor managers take from, the
// leaving point and the spawn points leaving customers vanish at.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/PeriodTimer.h"
#include "engine/Task.h"

class CustomerController;
class CustomerWaitingLine;
class BuildingAdderToCustomerManager;

class CustomerManager : public eng::Component {
public:
    // Seconds between a spawn and the walk to the line.
    static constexpr float kHandOverDelay = 0.1f;

    static inline eng::Ref<CustomerManager> instance;

    // Optional, the spawn points, templates, line and points below: a scene without them has no
    // tourists (the test islands of buildings alone), and a tourist without a leaving point leaves
    // from where it stands.
    std::vector<eng::Ref<eng::Transform>> spawnPoints;
    std::vector<eng::Ref<CustomerController>> spawnedCustomers;
    std::vector<eng::Ref<CustomerController>> waitingCustomers;
    std::vector<eng::Ref<CustomerController>> spawnableCustomers;
    std::vector<eng::Ref<BuildingAdderToCustomerManager>> availableBuildings;
    // Entry k - 1 is the cap while k buildings are available: one entry per building that can
    // enter service (the scene check holds the list to that).
    std::vector<int> customerSpawnCountPerBuildingAvailable;
    std::vector<eng::Ref<CustomerWaitingLine>> waitingLines;
    eng::Ref<eng::Transform> AiParentPoint;
    eng::Ref<eng::Transform> leavingPoint;
    eng::PeriodTimer spawnTimer;
    float currentWait = 0;
    float minWait = 2;
    float maxWait = 5;

    void AddBuildingToList(BuildingAdderToCustomerManager* building);
    bool HaveAnyCustomerWaiting();
    bool HaveXCustomerWaiting(int amount);
    // Callers test the queue first; an empty queue gives null.
    CustomerController* GetFirstWaitingCustomer();
    void AddCustomerToWaiting(CustomerController* customer);
    void RemoveCustomerFromWaitingList(CustomerController* customer);
    void RemoveCustomerFromAllList(CustomerController* customer);
    eng::Transform* GetRandomSpawnPosition();
    eng::Transform* GetLeavingPoint();
    void RandomizeSpawnDelay();
    // The cap for the buildings available now (0 with none).
    int CurrentCap() const;
    CustomerController* SpawnCustomer();

    // A building ready for visitors (an igloo's or a dock's whole group, a rock's one) queues its
    // wish, and wishes are met in the order they were made: a rock taking any single visitor could
    // otherwise keep the line shorter than any group forever.
    void WantGroup(eng::Component* building, int size);
    void DropGroupWish(eng::Component* building);
    // Visitors promised to wishes made before `building`'s (all wishes when it has none).
    int ReservedAhead(const eng::Component* building);
    // Wishes (or updates) `size` visitors for `building`; true when the line holds the groups wished
    // before it and its own, so it may take them now.
    bool CanTakeGroup(eng::Component* building, int size);
    void StartMovingSpawnedCustomerToWaitingLine(CustomerController* customer);
    CustomerWaitingLine* FirstLine() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Every building that can enter service has its cap, so the cap rises with each one.
    void CheckScene() const;

    template <class F> static void Reflect(F& f) {
        f("spawnPoints", &CustomerManager::spawnPoints);
        f("spawnedCustomers", &CustomerManager::spawnedCustomers);
        f("waitingCustomers", &CustomerManager::waitingCustomers);
        f("spawnableCustomers", &CustomerManager::spawnableCustomers);
        f("availableBuildings", &CustomerManager::availableBuildings);
        f("customerSpawnCountPerBuildingAvailable", &CustomerManager::customerSpawnCountPerBuildingAvailable);
        f("waitingLines", &CustomerManager::waitingLines);
        f("AiParentPoint", &CustomerManager::AiParentPoint);
        f("leavingPoint", &CustomerManager::leavingPoint);
        f("spawnTimer", &CustomerManager::spawnTimer);
        f("currentWait", &CustomerManager::currentWait);
        f("minWait", &CustomerManager::minWait);
        f("maxWait", &CustomerManager::maxWait);
        f.Method("RandomizeSpawnDelay", &CustomerManager::RandomizeSpawnDelay);
    }

private:
    void Prune();
    struct GroupWish {
        eng::Ref<eng::Component> building;
        int size = 0;
    };
    std::vector<GroupWish> groupWishes_;
};
