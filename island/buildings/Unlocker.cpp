#include "island/buildings/Unlocker.h"

#include <algorithm>
#include <string>

#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/buildings/MacroLibrary.h"
#include "island/customers/NavMeshManager.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyStyle.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"

void Unlocker::Awake() { Bind(); }

// A zone placed hidden in the scene is closed by its thing before it ever comes up, so the
// lookups run on first need as well as when the zone comes up.
void Unlocker::Bind() {
    if (bound_) return;
    bound_ = true;
    if (!targetGO) return;
    for (auto& c : targetGO->components())
        if (auto* u = dynamic_cast<IUnlocker*>(c.get())) {
            unlockObject = u;
            unlockComponent_ = c.get();
            break;
        }
    targetGOColliders.clear();
    for (eng::Collider* c : targetGO->GetComponentsInChildren<eng::Collider>(true))
        if (c != unlockerCollider.Get()) targetGOColliders.emplace_back(c);
}

IUnlocker* Unlocker::Target() {
    Bind();
    return unlockComponent_ ? unlockObject : nullptr;
}

void Unlocker::Start() {
    IUnlocker* thing = Target();
    if (!thing) return;
    const int remaining = thing->GetCurrentMoneyAmount();
    if (remaining <= 0) {
        gameObject()->SetActive(false);
        return;
    }
    for (auto& c : targetGOColliders)
        if (c) c->SetEnabled(false);
    if (unlockerBuyRoot) unlockerBuyRoot->SetRotation(eng::Euler(eng::Vec3(90, 0, 0)));
    if (hidingObjRoot) hidingObjRoot->SetActive(false);
    UpdateUnlockerText(remaining);
}

void Unlocker::CloseUnlocker(bool isOnStart) {
    Bind();
    for (auto& c : targetGOColliders)
        if (c) c->SetEnabled(true);
    if (hidingObjRoot) hidingObjRoot->SetActive(true);
    gameObject()->SetActive(false);
    if (isOnStart) return;
    // The bought thing's solids stand now and a zone may have closed a way (the crossing's gate):
    // walkers plan on the ground as it is.
    if (NavMeshManager* nav = NavMeshManager::instance.Get()) nav->RegenerateNavMesh();
    eng::Sound::Play("zone_paid");
    // The burst rises where the bought thing now stands.
    if (purchaseBurst) {
        eng::Transform* at = targetGO ? targetGO->transform() : transform();
        eng::Instantiate(*purchaseBurst, at->position(), eng::Identity())->SetActive(true);
    }
    if (IUnlocker* thing = Target()) thing->OnBuy();
}

void Unlocker::UpdateBuyFillBar() {
    IUnlocker* thing = Target();
    if (!thing) return;
    const int remaining = thing->GetCurrentMoneyAmount();
    const int price = thing->GetPrice();
    // Nothing to pay is fully paid: a free thing shows a full bar instead of dividing by zero.
    if (buyFillBar)
        buyFillBar->fillAmount = price == 0 ? 1.0f
                                            : MacroLibrary::Remap(static_cast<float>(remaining),
                                                                  static_cast<float>(price), 0, 0, 1);
    UpdateUnlockerText(remaining);
}

void Unlocker::UpdateUnlockerText(int amount) {
    // The board draws its coin beside the number.
    if (unlockerText) MoneyStyle::ShowPrice(*unlockerText, amount, false);
}

void Unlocker::SetBuySpeed() {
    IUnlocker* thing = Target();
    spendSpeed = thing ? static_cast<float>(thing->GetCurrentMoneyAmount()) : 0.0f;
    // About the whole rest in kPayDuration of frames at the current frame rate.
    const float t = eng::Time::deltaTime();
    spendAmount = t > 0 ? static_cast<int>(spendSpeed / ((1 / t) * kPayDuration)) : 0;
    if (spendAmount == 0) spendAmount = 1;
}

void Unlocker::EnableMoneyDecrease() {
    enabledMoneyDecrease = true;
    SetBuySpeed();
}

void Unlocker::DisableMoneyDecrease() { enabledMoneyDecrease = false; }

void Unlocker::ScaleUp() {
    if (!scaleRoot) return;
    eng::Tweens::Kill(scaleRoot.Get());
    eng::Tweens::Scale(scaleRoot.Get(), kScaleInside, kScaleDuration);
}

void Unlocker::ScaleDown() {
    if (!scaleRoot) return;
    eng::Tweens::Kill(scaleRoot.Get());
    eng::Tweens::Scale(scaleRoot.Get(), 1.0f, kScaleDuration);
}

void Unlocker::OnTriggerEnter(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>()) return;
    EnableMoneyDecrease();
    ScaleUp();
}

void Unlocker::OnTriggerExit(eng::Collider* other) {
    if (!other || !other->GetComponent<PlayerTrigger>()) return;
    DisableMoneyDecrease();
    ScaleDown();
}

void Unlocker::Update() {
    // The wallet changes without the zone: keep the price's colour true to it.
    if (unlockerText && !enabledMoneyDecrease)
        if (IUnlocker* thing = Target()) {
            const eng::Color c = MoneyStyle::PriceColor(thing->GetCurrentMoneyAmount(), MoneyStyle::Wallet());
            unlockerText->color = {c.r, c.g, c.b, unlockerText->color.a};
        }
    if (!enabledMoneyDecrease) return;
    auto* player = PlayerController::instance.Get();
    if (!player || !player->joystick || player->joystick->charSpeedForAnim > 0) return;
    auto* wallet = MoneyManager::instance.Get();
    // An empty wallet pays nothing (and one driven below zero by a negative note never pays).
    if (!wallet || wallet->money <= 0) return;
    IUnlocker* thing = Target();
    if (!thing) return;

    _spendMoneyTimer.Count();
    if (!_spendMoneyTimer.Due(kPayDelay)) return;
    // Both cuts stay until the next entry recomputes the amount.
    if (spendAmount > wallet->money) spendAmount = wallet->money;
    const int remaining = thing->GetCurrentMoneyAmount();
    if (remaining < spendAmount) spendAmount = remaining;

    // Both changes reach the file in the frame's one write, so a restart in the middle of a purchase
    // neither loses nor duplicates money. (The last payment closes the zone and runs OnBuy inside
    // SpendMoney.)
    thing->SpendMoney(spendAmount);
    wallet->DecreaseMoney(spendAmount);
    if (remaining > 0 && thing->GetCurrentMoneyAmount() <= 0) IslandStats::Bought(unlockComponent_.Get());

    UpdateUnlockerText(thing->GetCurrentMoneyAmount());
    UpdateBuyFillBar();

    _hepticTimer.Count();
    if (_hepticTimer.Due(kHepticInterval)) {
        _hepticTimer.Restart(kHepticInterval);
        Quarn::Genericsystems::Heptic::PlayHeptic(eng::HapticPreset::SoftImpact);
    }
}
