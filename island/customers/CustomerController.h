// A tourist: walks the waypoints it is handed in straight legs at a constant speed, turning to
// each leg and then to each waypoint's facing, and calls back when a path ends. Carries the
// movement and activity states that drive its animation and props.
#pragma once
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/Tween.h"
#include "island/customers/CustomerStates.h"

class CustomerWaitingLine;
class RandomColorizer;
class ClothRandomizer;
class CustomerCamera;
class CustomerAnimatorController;

class CustomerController : public eng::Component {
public:
    // Seconds of every turn (toward a leg, then to a waypoint's facing).
    static constexpr float kTurnDuration = 0.25f;
    // Legs shorter than this are walked in no time and not turned toward (their direction is noise).
    static constexpr float kMinLegLength = 1e-3f;

    E_CustomerMovementState currentMovementState = E_CustomerMovementState::nothing;
    eng::Ref<CustomerWaitingLine> targetLine;
    eng::TaskHandle movementCorRef;
    float speed = 2.5f;
    eng::Ref<RandomColorizer> _randomColorizer;
    eng::Ref<ClothRandomizer> _clothRandomizer;
    E_CustomerActionState currentActionState = E_CustomerActionState::nothing;
    eng::Ref<eng::GameObject> fishingRoot;
    eng::Ref<CustomerCamera> cameraRoot;
    // Runs, in order, each time a path is walked to its end; kept until a caller replaces it.
    eng::Event onCompletePath;
    // Runs once when the next path starts, then empties.
    eng::Event onStartMoving;
    bool hasEnteredArea = false;
    eng::Ref<CustomerAnimatorController> animatorController;

    // ---- movement ----
    void MoveToGivenPosInOrder(const std::vector<eng::Vec3>& destinations, const std::vector<eng::Quat>& rot);
    void MoveTo(const eng::Vec3& destination, const eng::Quat& rot);
    // Waits `delay` seconds in a task of its own, then walks; only a reset stops the wait.
    void MoveToGivenPosInOrderWithDelay(const std::vector<eng::Vec3>& destinations, const std::vector<eng::Quat>& rot,
                                        float delay);
    // Destinations are the objects' world positions, facings the yaw of their local rotations.
    void MoveToGivenPosInOrderTrans(const std::vector<eng::Ref<eng::GameObject>>& dest);
    void MoveToGivenPosInOrderTrans(const std::vector<eng::Ref<eng::Transform>>& dest);
    bool IsWalking() const { return movementCorRef.IsRunning(); }

    // ---- leaving ----
    void LeaveArea();
    void LeaveCompletely();
    void OnLeave();
    // Back into the object pool with its walks, waits and turns stopped; a second call does nothing.
    void ReturnToPool();

    // ---- states ----
    void ChangeMovementState(E_CustomerMovementState newstate);
    void ChangeActionState(E_CustomerActionState newstate);
    void SetCurrentWaitingLine(CustomerWaitingLine* target);
    void ResetCustomer();

    // Shorthand for the animator's "movementState" (0 stand, 1 walk, 2 igloo walk).
    void SetAnimMovement(int state);

    void Awake() override;

    template <class F> static void Reflect(F& f) {
        f("currentMovementState", &CustomerController::currentMovementState);
        f("targetLine", &CustomerController::targetLine);
        f("speed", &CustomerController::speed);
        f.Required("_randomColorizer", &CustomerController::_randomColorizer);
        f.Required("_clothRandomizer", &CustomerController::_clothRandomizer);
        f("currentActionState", &CustomerController::currentActionState);
        f.Required("fishingRoot", &CustomerController::fishingRoot);
        f.Required("cameraRoot", &CustomerController::cameraRoot);
        f("hasEnteredArea", &CustomerController::hasEnteredArea);
        f.Required("animatorController", &CustomerController::animatorController);
        f.Method("LeaveArea", &CustomerController::LeaveArea);
        f.Method("LeaveCompletely", &CustomerController::LeaveCompletely);
        f.Method("OnLeave", &CustomerController::OnLeave);
        f.Method("ResetCustomer", &CustomerController::ResetCustomer);
    }

private:
    eng::Task WalkPath(std::vector<eng::Vec3> destinations, std::vector<eng::Quat> rot);
    eng::Task WalkAfter(std::vector<eng::Vec3> destinations, std::vector<eng::Quat> rot, float delay);
    void TurnTo(const eng::Quat& target);
    eng::Tween turn_;
};
