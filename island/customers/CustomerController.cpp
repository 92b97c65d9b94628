#include "island/customers/CustomerController.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/ObjectPool.h"
#include "engine/Reflect.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/customers/ClothRandomizer.h"
#include "island/customers/CustomerAnimatorController.h"
#include "island/customers/CustomerCamera.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/CustomerWaitingLine.h"
#include "island/customers/RandomColorizer.h"

namespace {
// The turn about the vertical axis only, pitch and roll dropped.
eng::Quat YawOnly(const eng::Quat& q) { return eng::Euler(eng::Vec3(0, eng::ToEuler(q).y, 0)); }

void KillTweensOf(eng::GameObject& go) {
    eng::Tweens::Kill(&go);
    for (auto& c : go.components()) eng::Tweens::Kill(c.get());
    for (eng::Transform* ch : go.transform()->children()) KillTweensOf(*ch->gameObject());
}
}  // namespace

void CustomerController::Awake() {
    if (!(speed > 0))
        std::fprintf(stderr, "ice-island: customer \"%s\" has speed %g; its walks will jump to their ends\n",
                     gameObject()->Path().c_str(), static_cast<double>(speed));
}

// ---------------- movement ----------------

void CustomerController::MoveToGivenPosInOrder(const std::vector<eng::Vec3>& destinations,
                                               const std::vector<eng::Quat>& rot) {
    SetAnimMovement(1);
    StopTask(movementCorRef);
    movementCorRef = StartTask(WalkPath(destinations, rot));
    if (!onStartMoving.Empty()) {
        // Taken out before it runs: whatever a callback adds belongs to the walk after this one.
        eng::Event fire = std::move(onStartMoving);
        onStartMoving.Clear();
        fire.Invoke();
    }
}

void CustomerController::MoveTo(const eng::Vec3& destination, const eng::Quat& rot) {
    StopTask(movementCorRef);
    SetAnimMovement(1);
    MoveToGivenPosInOrder({destination}, {rot});
}

void CustomerController::MoveToGivenPosInOrderWithDelay(const std::vector<eng::Vec3>& destinations,
                                                        const std::vector<eng::Quat>& rot, float delay) {
    (void)StartTask(WalkAfter(destinations, rot, delay));
}

void CustomerController::MoveToGivenPosInOrderTrans(const std::vector<eng::Ref<eng::GameObject>>& dest) {
    std::vector<eng::Ref<eng::Transform>> ts;
    for (auto& g : dest) ts.emplace_back(g ? g->transform() : nullptr);
    MoveToGivenPosInOrderTrans(ts);
}

void CustomerController::MoveToGivenPosInOrderTrans(const std::vector<eng::Ref<eng::Transform>>& dest) {
    std::vector<eng::Vec3> positions;
    std::vector<eng::Quat> rotations;
    for (auto& r : dest) {
        eng::Transform* t = r.Get();
        if (!t) continue;
        positions.push_back(t->position());
        rotations.push_back(YawOnly(t->localRotation));
    }
    StopTask(movementCorRef);
    MoveToGivenPosInOrder(positions, rotations);
}

eng::Task CustomerController::WalkAfter(std::vector<eng::Vec3> destinations, std::vector<eng::Quat> rot, float delay) {
    co_await eng::Seconds(delay);
    MoveToGivenPosInOrder(destinations, rot);
}

void CustomerController::TurnTo(const eng::Quat& target) {
    // A new turn takes over from one still running.
    turn_.Kill();
    turn_ = eng::Tweens::Rotate(transform(), target, kTurnDuration);
}

eng::Task CustomerController::WalkPath(std::vector<eng::Vec3> destinations, std::vector<eng::Quat> rot) {
    eng::Transform* t = transform();
    bool waited = false;
    for (size_t i = 0; i < destinations.size(); i++) {
        const eng::Vec3 start = t->position();
        const eng::Vec3 end = destinations[i];
        if (!eng::IsFinite(end)) continue;
        const eng::Vec3 leg = end - start;
        const float length = glm::length(leg);
        const float duration = length >= kMinLegLength && speed > 0 ? length / speed : 0.0f;
        // The facing of a leg that goes nowhere (or straight up) is undefined: no turn toward it.
        if (std::hypot(leg.x, leg.z) >= kMinLegLength)
            TurnTo(eng::Euler(eng::Vec3(0, glm::degrees(std::atan2(leg.x, leg.z)), 0)));
        float timer = 0;
        while (timer < duration) {
            t->SetPosition(start + leg * eng::Clamp01(timer / duration));
            timer += eng::Time::deltaTime();
            waited = true;
            co_await eng::EndOfFrame{};
        }
        if (i < rot.size() && eng::IsFinite(rot[i])) TurnTo(rot[i]);
    }
    // Never done inside the call that started the walk: the caller finishes setting up first, and
    // two callbacks that start empty walks of each other cannot recurse within a frame.
    if (!waited) co_await eng::EndOfFrame{};
    SetAnimMovement(0);
    // Cleared before the callbacks, so a walk one of them starts keeps its own handle.
    movementCorRef = {};
    onCompletePath.Invoke();
}

// ---------------- leaving ----------------

void CustomerController::LeaveArea() {
    eng::Ref<CustomerController> self = this;
    onCompletePath.Set([self] {
        if (self) self->LeaveCompletely();
    });
    CustomerManager* m = CustomerManager::instance.Get();
    eng::Transform* p = m ? m->GetLeavingPoint() : nullptr;
    if (!p) {
        LeaveCompletely();
        return;
    }
    MoveTo(p->position(), p->localRotation);
}

void CustomerController::LeaveCompletely() {
    eng::Ref<CustomerController> self = this;
    onCompletePath.Set([self] {
        if (self) self->OnLeave();
    });
    CustomerManager* m = CustomerManager::instance.Get();
    eng::Transform* p = m ? m->GetRandomSpawnPosition() : nullptr;
    if (!p) {
        OnLeave();
        return;
    }
    MoveTo(p->position(), p->localRotation);
}

void CustomerController::OnLeave() {
    if (CustomerManager* m = CustomerManager::instance.Get()) m->RemoveCustomerFromAllList(this);
    ReturnToPool();
}

void CustomerController::ReturnToPool() {
    eng::GameObject* go = gameObject();
    // Already back (a second callback asking again): nothing more to do.
    if (!go->activeSelf()) return;
    // Hiding stops the tasks of the figure, but a turn still running would keep rotating it in the
    // pool and overwrite the pose of its next spawn.
    StopAllTasks();
    movementCorRef = {};
    turn_.Kill();
    KillTweensOf(*go);
    if (!eng::ObjectPool::Get().Return(go)) go->SetActive(false);
}

// ---------------- states ----------------

void CustomerController::ChangeMovementState(E_CustomerMovementState newstate) {
    currentMovementState = newstate;
    CustomerManager* m = CustomerManager::instance.Get();
    switch (newstate) {
        case E_CustomerMovementState::inBuilding:
            if (m) m->RemoveCustomerFromWaitingList(this);
            if (CustomerWaitingLine* line = targetLine.Get()) line->RemoveCustomer(this);
            break;
        case E_CustomerMovementState::lefting:
            if (m) m->RemoveCustomerFromAllList(this);
            break;
        case E_CustomerMovementState::nothing:
        case E_CustomerMovementState::roaming:
        case E_CustomerMovementState::inLine:
            break;
    }
}

void CustomerController::ChangeActionState(E_CustomerActionState newstate) {
    currentActionState = newstate;
    animatorController->ChangeActionState(static_cast<int>(newstate));
    fishingRoot->SetActive(newstate == E_CustomerActionState::fishing);
    if (newstate == E_CustomerActionState::camera)
        cameraRoot->StartFlashTimer();
    else
        cameraRoot->StopFlashTimer();
}

void CustomerController::SetCurrentWaitingLine(CustomerWaitingLine* target) { targetLine = target; }

void CustomerController::ResetCustomer() {
    currentMovementState = E_CustomerMovementState::nothing;
    hasEnteredArea = false;
    onCompletePath.Clear();
    onStartMoving.Clear();
    targetLine = nullptr;
    // The walk and any delayed walk.
    StopAllTasks();
    movementCorRef = {};
    turn_.Kill();
    _clothRandomizer->Randomise();
    _randomColorizer->RandomizeColors();
}

void CustomerController::SetAnimMovement(int state) {
    animatorController->ChangeMovementState(state);
}
