/*
 * Takes one full group at a time from the customer manager, sized by the igloo's level, and leads
 * it along the waypoints, through the entrance and to the seats. Each stage sets onCompletePath to
 * the next one before starting its walk. The group leaves when the stay timer ends or
 * ForceQuitAllCustomers is called directly; it then goes through the exits and along the leave
 * waypoints to LeaveArea. canTakeCustomer is false from the taking of a group until its release,
 * and only the release pays.
 */
#include "island/customers/IgloAiManager.h"

#include <algorithm>
#include <string>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/SitPoint.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"

namespace {
// World positions and local rotations of a path's objects, in order.
void TakePath(const std::vector<eng::Ref<eng::Transform>>& path, std::vector<eng::Vec3>& positions,
              std::vector<eng::Quat>& rotations) {
    positions.clear();
    rotations.clear();
    // An empty ref is skipped in both lists, so a position and its rotation keep the same index.
    for (auto& r : path)
        if (eng::Transform* t = r.Get()) {
            positions.push_back(t->position());
            rotations.push_back(t->localRotation);
        }
}
}  // namespace

// Can be null, so callers test it before use.
IgloBuildScript* IgloAiManager::LevelInUse() const {
    return parentIglo->CurrentLevel();
}

// Finds scene data with which the igloo could never fill or seat a group. Three levels with sizes
// {2, 4} throw because level 2 has none, and a group of 6 with 4 seats throws as well.
void IgloAiManager::CheckScene() const {
    const Iglo* iglo = parentIglo.Get();
    // The loader has checked parentIglo before this runs.
    const std::string name = "igloo \"" + iglo->gameObject()->Path() + "\"";
    const size_t levels = iglo->iglos.size();
    if (maxCustomerCountByLevel.size() < levels)
        throw eng::SceneError(name + " has " + std::to_string(levels) + " levels but maxCustomerCountByLevel gives " +
                              std::to_string(maxCustomerCountByLevel.size()) + " group sizes: expected one per level");
    // Stays -1 when there is no manager or no cap list, and the comparison with the cap is then
    // left out. Otherwise it is the largest cap in the list: with caps {2, 3} a group of 4 throws.
    int cap = -1;
    if (eng::World* w = gameObject()->world())
        if (const CustomerManager* m = w->FindObjectOfType<CustomerManager>(true))
            for (int c : m->customerSpawnCountPerBuildingAvailable) cap = std::max(cap, c);
    const int seats = static_cast<int>(sitPoints.size());
    for (size_t i = 0; i < maxCustomerCountByLevel.size(); i++) {
        const int group = maxCustomerCountByLevel[i];
        const std::string level = name + " level " + std::to_string(i) + " takes groups of " + std::to_string(group);
        if (group < 1) throw eng::SceneError(level + ": expected at least 1");
        if (group > seats)
            throw eng::SceneError(level + " but has " + std::to_string(seats) +
                                  " seats: expected at most as many visitors as sitPoints");
        // The group waits until this many stand in the queue, which the cap never allows.
        if (cap >= 0 && group > cap)
            throw eng::SceneError(level + " but the customer cap never exceeds " + std::to_string(cap) +
                                  ": expected a group no larger than the largest customerSpawnCountPerBuildingAvailable");
    }
}

// The paths are read once here; moving their objects afterwards does not change the walks.
void IgloAiManager::Start() {
    canTakeCustomer = true;
    TakePath(waypoints, waypointLocations, waypointRotations);
    TakePath(leaveWaypoints, leaveWaypointLocations, leaveWaypointRotations);
    TakePath(Enter, enterances, enterancesRot);
    TakePath(Exit, exits, exitsRot);
}

// Update works with this stored size, so after a level change it goes on asking for the old group
// size until this runs again.
void IgloAiManager::UpdateLevelDefaults() { currentMaxCustomerCount = GetCurrentLevelsMaxCustomerCount(); }

int IgloAiManager::GetCurrentLevelsMaxCustomerCount() const {
    const Iglo* iglo = parentIglo.Get();
    const int level = iglo->currentLevel;
    // A level outside the list gives a group size of 0, with which Update takes nobody.
    if (level < 0 || level >= static_cast<int>(maxCustomerCountByLevel.size())) return 0;
    return maxCustomerCountByLevel[static_cast<size_t>(level)];
}

void IgloAiManager::Update() {
    Iglo* iglo = parentIglo.Get();
    CustomerManager* manager = CustomerManager::instance.Get();
    if (iglo->currentState != E_IgloStates::InService) {
        // Out of service the igloo gives up its turn, so that its wish does not hold back other
        // buildings.
        if (manager) manager->DropGroupWish(this);
        return;
    }
    takeTimer.Count();
    if (!takeTimer.Due(kTakeInterval)) return;
    takeTimer.Restart(kTakeInterval);
    if (!manager) return;
    // Visitors that are gone would otherwise count toward a full igloo.
    std::erase_if(customersInIglo, [](const eng::Ref<CustomerController>& c) { return !c; });
    IgloBuildScript* level = LevelInUse();
    // A group size of 0 also ends here, since 0 visitors inside already reach it. Whatever the
    // reason, the wish is dropped so that buildings behind this one can be served.
    if (static_cast<int>(customersInIglo.size()) >= currentMaxCustomerCount || !level ||
        level->currentHealth() < kMinHealthToTake || !canTakeCustomer) {
        manager->DropGroupWish(this);
        return;
    }
    if (!manager->CanTakeGroup(this, currentMaxCustomerCount)) return;
    manager->DropGroupWish(this);
    // Closed for the whole stay, so visitors who vanish do not make room for a second group while
    // the first is inside. ForceQuitAllCustomers opens it again.
    canTakeCustomer = false;
    for (int i = 0; i < currentMaxCustomerCount; i++) TakeAvailableCustomer(manager->GetFirstWaitingCustomer());
}

void IgloAiManager::TakeAvailableCustomer(CustomerController* customer) {
    if (!customer) return;
    // Marks the customer as taken before it leaves the line, so that the line neither reports it
    // as ready nor gives it a place again.
    customer->hasEnteredArea = true;
    eng::Ref<IgloAiManager> self = this;
    eng::Ref<CustomerController> who = customer;
    customer->onCompletePath.Set([self, who] {
        if (self && who) self->EnterIglo(who.Get());
    });
    customer->MoveToGivenPosInOrder(waypointLocations, waypointRotations);
    // Called after the new callback and walk are set; the line drops this customer first and then
    // moves only the others up.
    if (CustomerManager* manager = CustomerManager::instance.Get()) manager->RemoveCustomerFromWaitingList(customer);
    customer->ChangeMovementState(E_CustomerMovementState::inBuilding);
    AddCustomerToList(customer);
}

void IgloAiManager::AddCustomerToList(CustomerController* customer) {
    if (customer && !IfGivenCustomerContainsInside(customer)) customersInIglo.emplace_back(customer);
}

bool IgloAiManager::IfGivenCustomerContainsInside(CustomerController* customer) const {
    return customer && std::find(customersInIglo.begin(), customersInIglo.end(), customer) != customersInIglo.end();
}

// Second stage, run at the end of the waypoints: the new callback replaces the one that led here,
// so the end of the entrance path leads on to the seat.
void IgloAiManager::EnterIglo(CustomerController* customer) {
    eng::Ref<IgloAiManager> self = this;
    eng::Ref<CustomerController> who = customer;
    customer->onCompletePath.Set([self, who] {
        if (self && who) self->EnterSitPoint(who.Get());
    });
    customer->MoveToGivenPosInOrder(enterances, enterancesRot);
    // The way in is walked with the igloo walk.
    customer->SetAnimMovement(2);
}

void IgloAiManager::EnterSitPoint(CustomerController* customer) {
    // Claimed before the walk, so visitors coming in together get different seats.
    SitPoint* seat = FindSitPoint();
    eng::Ref<IgloAiManager> self = this;
    eng::Ref<CustomerController> who = customer;
    // The level in use when the visitor lies down, which a type change may have replaced meanwhile.
    customer->onCompletePath.Set([self] {
        if (!self) return;
        if (IgloBuildScript* level = self->LevelInUse()) level->StartInServiceProgress();
    });
    customer->onCompletePath.Add([who] {
        if (who) who->ChangeActionState(E_CustomerActionState::lying);
    });
    // Without a free seat the visitor lies down where it stands: the path is its own position and
    // world rotation. A seat gives its local rotation instead.
    eng::Transform* at = seat ? seat->transform() : customer->transform();
    customer->MoveToGivenPosInOrder({at->position()}, {seat ? at->localRotation : at->rotation()});
}

// Gives the first free seat and marks it full in the same step. Seats are not freed one by one
// here; the group's release empties them all.
SitPoint* IgloAiManager::FindSitPoint() {
    for (auto& s : sitPoints)
        if (!s->GetIsFull()) {
            s->SetFull();
            return s.Get();
        }
    return nullptr;
}

// Each call starts the stay over, so the group leaves a full stay after the latest call.
void IgloAiManager::StartCustomerleaveTimer() {
    StopTask(removeCustomerCorRef);
    removeCustomerCorRef = StartTask(RemoveCustomerTimer());
}

eng::Task IgloAiManager::RemoveCustomerTimer() {
    IgloBuildScript* level = LevelInUse();
    // Read before the wait, so a level change during the stay does not alter its length. Without a
    // level the wait is 0 seconds.
    const float stay = level ? level->totalMeltTime : 0.0f;
    co_await eng::Seconds(stay);
    // Cleared first: the release below stops a running stay timer, and this one is done.
    removeCustomerCorRef = {};
    ForceQuitAllCustomers();
}

// Ends the stay in a fixed order: the timer and melting stop, the seats are freed, the visitors
// are sent out, and then the group is counted, the igloo opened and the notes spawned. With nobody
// inside it stops after the seats and only opens the igloo.
void IgloAiManager::ForceQuitAllCustomers() {
    // A release by melting ends this group's stay too, so it cannot release the next group early.
    StopTask(removeCustomerCorRef);
    removeCustomerCorRef = {};
    Iglo* iglo = parentIglo.Get();
    if (IgloBuildScript* level = LevelInUse()) {
        level->UnhideProgressImage();
        level->UpdateProgressText();
        level->StopMelting();
    }
    for (auto& s : sitPoints) s->SetEmpty();
    // The loop below uses each visitor without a null test, so empty refs have to go first.
    std::erase_if(customersInIglo, [](const eng::Ref<CustomerController>& c) { return !c; });
    if (customersInIglo.empty()) {
        // No group (or one that vanished): nothing to pay, and the igloo takes visitors again.
        canTakeCustomer = true;
        return;
    }
    // The loop runs over a copy, so a change to customersInIglo from a call inside it cannot
    // disturb the iteration.
    auto group = customersInIglo;
    for (size_t j = 0; j < group.size(); j++) {
        CustomerController* c = group[j].Get();
        eng::Ref<IgloAiManager> self = this;
        eng::Ref<CustomerController> who = c;
        c->onCompletePath.Set([self, who] {
            if (!who) return;
            // The igloo may be gone by the time the visitor is through the exit; it then leaves at
            // once instead of following the leave waypoints.
            if (self)
                self->MoveOnLeaveWaypoints(who.Get());
            else
                who->LeaveArea();
        });
        c->ChangeActionState(E_CustomerActionState::nothing);
        // One still on its way in (a melt can release a group early) turns out from where it is,
        // instead of finishing a walk whose end would run the leave callback twice.
        c->StopTask(c->movementCorRef);
        c->movementCorRef = {};
        // The visitor at index j waits j staggers: the first has no delay, the fourth waits three.
        c->MoveToGivenPosInOrderWithDelay(exits, exitsRot, kExitStagger * static_cast<float>(j));
        // The igloo walk is set when the visitor really starts, so it does not play while the
        // visitor is still waiting its turn.
        c->onStartMoving.Set([self, who] {
            if (self && who) self->ChangeMovementStateOfCustomer(who.Get());
        });
        iglo->ExtinguishFire();
    }
    customersServed += static_cast<int>(group.size());
    // Reports the group size of the level now beside the number actually released; the two differ
    // when a visitor has vanished or the level has changed.
    IslandStats::Served(iglo->ID, "igloo", GetCurrentLevelsMaxCustomerCount(),
                        static_cast<int>(group.size()));
    customersInIglo.clear();
    canTakeCustomer = true;
    // One note per place of the group at the igloo's level now, which a type change may have raised.
    const int notes = GetCurrentLevelsMaxCustomerCount();
    // A group of 2 whose igloo has since risen to a level for 4 brings 4 notes, and a group of 4
    // that lost one visitor still brings 4.
    notesPaidByReleases += notes;
    for (int i = 0; i < notes; i++) iglo->moneyDepotRef->SpawnMoney();
}

// Last stage: the callback is replaced once more, so the end of the leave waypoints runs LeaveArea
// and not this method again.
void IgloAiManager::MoveOnLeaveWaypoints(CustomerController* customer) {
    eng::Ref<CustomerController> who = customer;
    customer->onCompletePath.Set([who] {
        if (who) who->LeaveArea();
    });
    customer->MoveToGivenPosInOrder(leaveWaypointLocations, leaveWaypointRotations);
}

void IgloAiManager::ChangeMovementStateOfCustomer(CustomerController* customer) {
    // The way out is walked with the igloo walk too.
    customer->SetAnimMovement(2);
}
