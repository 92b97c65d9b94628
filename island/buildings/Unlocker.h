// An unlock zone: while the player stands still inside it, money flows from the wallet into the
// thing it sells, frame by frame; once paid, the zone hides and the thing comes alive.
#pragma once
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/PeriodTimer.h"
#include "engine/UI.h"
#include "island/buildings/IUnlocker.h"

class Unlocker : public eng::Component {
public:
    eng::Ref<eng::GameObject> targetGO;
    // Found on targetGO when the zone comes up; valid while that component lives (see Target()).
    IUnlocker* unlockObject = nullptr;
    std::vector<eng::Ref<eng::Collider>> targetGOColliders;
    eng::Ref<eng::Collider> unlockerCollider;
    eng::Ref<eng::Transform> unlockerBuyRoot;
    eng::Ref<eng::Text> unlockerText;
    eng::Ref<eng::GameObject> hidingObjRoot;
    eng::Ref<eng::Image> buyFillBar;
    eng::Ref<eng::Transform> scaleRoot;
    // Effect template (hidden in the scene) copied where the bought thing stands, at the purchase.
    eng::Ref<eng::GameObject> purchaseBurst;
    int spendAmount = 1;
    eng::PeriodTimer _hepticTimer;
    // Counted, never restarted: the wait before paying happens once per run.
    eng::PeriodTimer _spendMoneyTimer{eng::DueWhen::Passed};
    float spendSpeed = 1;
    bool enabledMoneyDecrease = false;

    static constexpr float kPayDelay = 0.5f;
    static constexpr float kPayDuration = 0.75f;
    static constexpr float kHepticInterval = 0.1f;
    static constexpr float kScaleInside = 1.25f;
    static constexpr float kScaleDuration = 0.5f;

    // Colliders on, hidden parts shown, zone hidden; OnBuy unless restoring a bought thing at start.
    void CloseUnlocker(bool isOnStart);
    void UpdateBuyFillBar();
    void UpdateUnlockerText(int amount);
    void SetBuySpeed();
    void EnableMoneyDecrease();
    void DisableMoneyDecrease();
    void ScaleUp();
    void ScaleDown();

    // The thing sold, or null once its component is gone.
    IUnlocker* Target();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f("targetGO", &Unlocker::targetGO);
        f("unlockerCollider", &Unlocker::unlockerCollider);
        f("unlockerBuyRoot", &Unlocker::unlockerBuyRoot);
        f("unlockerText", &Unlocker::unlockerText);
        f("hidingObjRoot", &Unlocker::hidingObjRoot);
        f("buyFillBar", &Unlocker::buyFillBar);
        f("scaleRoot", &Unlocker::scaleRoot);
        f("purchaseBurst", &Unlocker::purchaseBurst);
        f("spendAmount", &Unlocker::spendAmount);
        f.Method("UpdateBuyFillBar", &Unlocker::UpdateBuyFillBar);
        f.Method("SetBuySpeed", &Unlocker::SetBuySpeed);
        f.Method("EnableMoneyDecrease", &Unlocker::EnableMoneyDecrease);
        f.Method("DisableMoneyDecrease", &Unlocker::DisableMoneyDecrease);
        f.Method("ScaleUp", &Unlocker::ScaleUp);
        f.Method("ScaleDown", &Unlocker::ScaleDown);
    }

private:
    void Bind();
    eng::Ref<eng::Component> unlockComponent_;
    bool bound_ = false;
};
