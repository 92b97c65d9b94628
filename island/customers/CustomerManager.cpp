/*
 * Keeps a random timer that, while fewer customers are out than the current cap, spawns one from
 * the pool and hands it to the first waiting line after a short delay. A customer that reaches its
 * place is put in waitingCustomers, a first-come queue that buildings take their groups from.
 * Buildings poll with CanTakeGroup, which records their wish in groupWishes_ and holds back enough
 * visitors for the wishes made earlier. The customer lists hold refs that can become empty, so
 * they are pruned before they are counted or read from the front.
 */
#include "island/customers/CustomerManager.h"

#include <algorithm>
#include <string>

#include "engine/ObjectPool.h"
#include "engine/Random.h"
#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerWaitingLine.h"

namespace {
template <class T>
bool Contains(const std::vector<eng::Ref<T>>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Owned by the customer, so a customer returned to the pool within the delay is not sent anywhere.
eng::Task HandOver(eng::Ref<CustomerManager> manager, eng::Ref<CustomerController> customer) {
    // Both refs are tested after the wait, because either object may have gone during it.
    co_await eng::Seconds(CustomerManager::kHandOverDelay);
    if (manager && customer) manager->StartMovingSpawnedCustomerToWaitingLine(customer.Get());
}
}  // namespace

void CustomerManager::Awake() { instance = this; }

void CustomerManager::OnDestroy() {
    // A manager that is no longer the registered one must not clear the entry of the one that
    // replaced it.
    if (instance.Get() == this) instance = nullptr;
}

// Too few caps is an error, spare caps are not: 3 buildings with 2 caps throw, 3 buildings with 4
// caps pass. Without the check, CurrentCap would repeat the last cap and the third building would
// bring no more customers.
void CustomerManager::CheckScene() const {
    const eng::World* w = gameObject()->world();
    if (!w) return;
    const size_t buildings = w->FindObjectsOfType<BuildingAdderToCustomerManager>(true).size();
    const size_t caps = customerSpawnCountPerBuildingAvailable.size();
    if (caps < buildings)
        throw eng::SceneError("customer manager \"" + gameObject()->Path() + "\" has " + std::to_string(buildings) +
                              " buildings that can enter service but customerSpawnCountPerBuildingAvailable gives " +
                              std::to_string(caps) + " caps: expected one per building");
}

void CustomerManager::Start() { RandomizeSpawnDelay(); }

// Removes refs whose customer is gone, so that the sizes count live customers. The order of the
// rest is kept, which the first-come queue depends on.
void CustomerManager::Prune() {
    auto gone = [](const eng::Ref<CustomerController>& r) { return !r; };
    std::erase_if(spawnedCustomers, gone);
    std::erase_if(waitingCustomers, gone);
}

void CustomerManager::AddBuildingToList(BuildingAdderToCustomerManager* building) {
    if (building && !Contains(availableBuildings, building)) availableBuildings.emplace_back(building);
}

bool CustomerManager::HaveAnyCustomerWaiting() {
    Prune();
    return !waitingCustomers.empty();
}

bool CustomerManager::HaveXCustomerWaiting(int amount) {
    Prune();
    return static_cast<int>(waitingCustomers.size()) >= amount;
}

// Takes the customer out of the queue as well as returning it. It still stands in the waiting
// line's own lists until RemoveCustomerFromWaitingList is called for it.
CustomerController* CustomerManager::GetFirstWaitingCustomer() {
    Prune();
    if (waitingCustomers.empty()) return nullptr;
    CustomerController* first = waitingCustomers.front().Get();
    waitingCustomers.erase(waitingCustomers.begin());
    return first;
}

// The duplicate test matters because a customer reports here again each time the line moves up and
// it reaches its new place.
void CustomerManager::AddCustomerToWaiting(CustomerController* customer) {
    if (customer && !Contains(waitingCustomers, customer)) waitingCustomers.emplace_back(customer);
}

// The customer has often been popped from the queue already, in which case the first erase finds
// nothing. Removing it from the line makes the customers left there walk up to close the gap.
void CustomerManager::RemoveCustomerFromWaitingList(CustomerController* customer) {
    std::erase(waitingCustomers, eng::Ref<CustomerController>(customer));
    if (CustomerWaitingLine* line = FirstLine()) line->RemoveCustomer(customer);
}

// Gives back the customer's place under the cap; the waiting queue is not touched.
void CustomerManager::RemoveCustomerFromAllList(CustomerController* customer) {
    std::erase(spawnedCustomers, eng::Ref<CustomerController>(customer));
}

eng::Transform* CustomerManager::GetRandomSpawnPosition() {
    // Null comes back for an empty list and also for a drawn entry whose ref is empty, so callers
    // test the result.
    if (spawnPoints.empty()) return nullptr;
    return spawnPoints[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(spawnPoints.size())))].Get();
}

eng::Transform* CustomerManager::GetLeavingPoint() { return leavingPoint.Get(); }

void CustomerManager::RandomizeSpawnDelay() { currentWait = eng::Random::Range(minWait, maxWait); }

CustomerWaitingLine* CustomerManager::FirstLine() const {
    return waitingLines.empty() ? nullptr : waitingLines.front().Get();
}

int CustomerManager::CurrentCap() const {
    const auto& caps = customerSpawnCountPerBuildingAvailable;
    // With caps {3, 5, 8}, two buildings give k = 2 and a cap of 5; four buildings give k = min(4,
    // 3) = 3 and a cap of 8.
    if (availableBuildings.empty() || caps.empty()) return 0;
    // More buildings in service than the list has entries: the last cap goes on.
    const size_t k = std::min(availableBuildings.size(), caps.size());
    return caps[k - 1];
}

void CustomerManager::Update() {
    // The timer stands still until the first building is in service.
    if (availableBuildings.empty()) return;
    spawnTimer.Count();
    if (!spawnTimer.Due(currentWait)) return;
    // From the wait that ended, before a new one is drawn; also at the cap, which keeps it.
    spawnTimer.Restart(currentWait);
    // Customers that are gone must not take up places under the cap.
    Prune();
    if (static_cast<int>(spawnedCustomers.size()) < CurrentCap()) {
        // A new wait is drawn only when a spawn is tried. At the cap a wait of 3 seconds stays 3,
        // and the next test comes after that same wait.
        RandomizeSpawnDelay();
        SpawnCustomer();
    }
}

// Gives null, with nothing added to the lists, when a template, a spawn point or the pooled object
// is missing.
CustomerController* CustomerManager::SpawnCustomer() {
    if (spawnableCustomers.empty() || spawnPoints.empty()) return nullptr;
    CustomerController* prefab =
        spawnableCustomers[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(spawnableCustomers.size())))].Get();
    eng::Transform* point = GetRandomSpawnPosition();
    if (!prefab || !point) return nullptr;
    CustomerController* customer =
        eng::ObjectPool::Get().Spawn(prefab, point->position(), point->rotation(), AiParentPoint.Get());
    if (!customer) return nullptr;
    // The pool may hand back a customer that was used before, so it is reset before it gets its
    // line and its hand-over task.
    customer->ResetCustomer();
    spawnedCustomers.emplace_back(customer);
    customer->targetLine = FirstLine();
    (void)customer->StartTask(HandOver(this, customer));
    return customer;
}

// A building that wishes again keeps its place in the order and changes only its size: after A 4,
// B 1, a new wish of A for 6 still stands ahead of B.
void CustomerManager::WantGroup(eng::Component* building, int size) {
    for (GroupWish& w : groupWishes_)
        if (w.building.Get() == building) {
            w.size = size;
            return;
        }
    groupWishes_.push_back({building, size});
}

void CustomerManager::DropGroupWish(eng::Component* building) {
    std::erase_if(groupWishes_, [building](const GroupWish& w) { return w.building.Get() == building; });
}

// With a cap of 5 and wishes dock 4, igloo 6, rock 1, the rock finds 4 reserved: the dock's 4
// count, the igloo's 6 exceed the cap and are skipped. The rock then needs 4 + 1 = 5 customers
// waiting. A cap of 0 skips no wish.
int CustomerManager::ReservedAhead(const eng::Component* building) {
    std::erase_if(groupWishes_, [](const GroupWish& w) { return !w.building; });
    // A wish holds visitors back only while it can still gather: at closing time nobody else is
    // coming, and a group larger than the cap never stands in the line at once.
    if (!enabled()) return 0;
    const int cap = CurrentCap();
    int reserved = 0;
    for (const GroupWish& w : groupWishes_) {
        if (w.building.Get() == building) break;
        if (cap == 0 || w.size <= cap) reserved += w.size;
    }
    return reserved;
}

// The wish stays recorded when the answer is false, which is how a building keeps its turn between
// polls. The caller has to drop it once it takes its group or can no longer take one, or it goes
// on holding back later wishes.
bool CustomerManager::CanTakeGroup(eng::Component* building, int size) {
    WantGroup(building, size);
    return HaveXCustomerWaiting(ReservedAhead(building) + size);
}

void CustomerManager::StartMovingSpawnedCustomerToWaitingLine(CustomerController* customer) {
    if (CustomerWaitingLine* line = FirstLine()) line->AIGetHere(customer);
}
