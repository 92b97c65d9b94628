#include "island/money/Money.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/Heptic.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyUiMovement.h"
#include "island/money/UI_Money.h"
#include "island/player/PlayerController.h"
#include "island/player/StackManager.h"

eng::Vec3 Money::GridOffset(int k, int rows, int columns, float spacing, float additiveHeight) {
    // The column index uses k, the line and layer k - 1: a line's first note lies in column 1 and
    // its last in column 0, and every cell of a layer fills once before the next layer starts.
    const int r = std::max(1, rows), c = std::max(1, columns);
    return {spacing * static_cast<float>(k % r), additiveHeight * static_cast<float>((k - 1) / (r * c)),
            -spacing * static_cast<float>(((k - 1) / r) % c)};
}

void Money::StartSpawnMovement(MoneyDepot* owner) {
    if (!owner) return;
    depot = owner;
    const int k = static_cast<int>(owner->moneys.size());
    const eng::Vec3 cell = GridOffset(k, owner->rows, owner->columns, spacing, additiveHeight);
    x = cell.x;
    y = cell.y;
    z = cell.z;
    eng::Transform* t = transform();
    const eng::Transform* point = owner->spawnPoint ? owner->spawnPoint.Get() : nullptr;
    t->localPosition = (point ? point->localPosition : eng::Vec3(0)) + cell;
    t->localRotation = eng::Identity();
    eng::Tweens::Scale(t, eng::Vec3(1), kScaleUpDuration);
}

void Money::PlayLandEffect() {
    if (landParticle)
        eng::Instantiate(*landParticle, transform()->position(), eng::Identity())->SetActive(true);
    eng::Sound::Play("note_drop", 0.6f);
}

void Money::LerpToPlayer() {
    StopTask(LerpToPlayerCorRef);
    // It leaves the pile: a scale-up still running would fight the flight's own pose.
    eng::Tweens::Kill(transform(), false);
    transform()->localScale = eng::Vec3(1);
    LerpToPlayerCorRef = StartTask(LerpToPlayerCor());
}

eng::Task Money::LerpToPlayerCor() {
    Quarn::Genericsystems::Heptic::PlayHeptic(eng::HapticPreset::MediumImpact);
    eng::Transform* t = transform();
    const eng::Vec3 start = t->position();
    const eng::Quat startRot = t->rotation();
    float timer = 0;
    const float duration = kFlightDuration;
    for (;;) {
        if (timer >= duration) {
            SendMoneyUI();
            eng::Destroy(gameObject());
            co_return;
        }
        // The target is read afresh every step: the note follows a moving player.
        PlayerController* pc = PlayerController::instance.Get();
        eng::Transform* root = pc ? pc->charRoot.Get() : nullptr;
        const eng::Vec3 target =
            (root ? root->position() : start) + eng::Vec3(0, kBobHeight * std::sin(kBobRate * timer), 0);
        const float f = eng::Clamp01(timer / duration);
        t->SetPosition(start + (target - start) * f);
        t->SetRotation(eng::Nlerp(startRot, root ? root->rotation() : startRot, f));
        timer += eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
}

void Money::SendMoneyUI() {
    MoneyDepot* owner = depot.Get();
    MoneyManager* wallet = MoneyManager::instance.Get();
    UI_Money* label = UI_Money::instance.Get();
    MoneyUiMovement* tmpl = moneyUiToSpawn.Get();
    if (!tmpl || !label) {
        // Nothing to show the payment with: it is paid here, so the note is not lost.
        if (wallet) {
            if (owner) owner->OnNotePaid();
            IslandStats::NoteCredited();
            wallet->AddMoney(MoneyUiMovement::kNoteValue);
        }
        return;
    }
    eng::Vec3 screen = label->GetPositionOfText()->position();
    StackManager* stack = StackManager::instance.Get();
    eng::Camera* cam = eng::Camera::main.Get();
    if (stack && cam) {
        screen = cam->WorldToScreenPoint(stack->stackPoint->position());
        screen.z = 0;
    }
    // Made under the label it flies to: the template may wait under a hidden parent, where the
    // copy's flight would never start.
    eng::Transform* target = label->GetPositionOfText();
    eng::GameObject* go = eng::World::Current().Instantiate(*tmpl->gameObject(), target);
    go->transform()->SetPosition(screen);
    go->transform()->SetRotation(eng::Identity());
    go->SetActive(true);
    auto* ui = go->GetComponent<MoneyUiMovement>();
    ui->fromDepot = owner;
    ui->StartTask(ui->MoveUI(target, true));
}
