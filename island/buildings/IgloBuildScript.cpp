#include "island/buildings/IgloBuildScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/Iglo.h"
#include "island/customers/IgloAiManager.h"

// Before the level's first frame, and before any code that switches to it reads its structure.
void IgloBuildScript::Awake() { LevelStart(); }

void IgloBuildScript::LevelStart() {
    if (levelStarted_) return;
    levelStarted_ = true;
    builder->Build(static_cast<float>(neededIce), totalMeltTime);
    StopMelting();
    Invoke("UpdateProgressText", kProgressCheckDelay, [this] { UpdateProgressText(); });
    Invoke("CheckProgressTextVisibility", kProgressCheckDelay, [this] { CheckProgressTextVisibility(); });
}

PaidBuilding* IgloBuildScript::Owner() const { return ParentIglo.Get(); }

bool IgloBuildScript::Melting() const {
    const Iglo* iglo = ParentIglo.Get();
    return iglo && iglo->IsFireIgnited();
}

float IgloBuildScript::FullShare() const { return IceBuilder::kNeedBelow; }

void IgloBuildScript::OnCubeTaken() {
    UpdateProgressText();
    CheckProgressTextVisibility();
}

void IgloBuildScript::StartInServiceProgress() {
    // A visitor who set off towards an earlier level still counts for the level in use.
    if (Iglo* iglo = ParentIglo.Get())
        if (IgloBuildScript* inUse = iglo->CurrentLevel(); inUse && inUse != this) {
            inUse->StartInServiceProgress();
            return;
        }
    StartMeltDelay(kMeltDelay);
}

void IgloBuildScript::StartMeltDelay(float seconds) {
    StopTask(meltDelay);
    meltDelay = StartTask(MeltDelayRoutine(seconds));
    meltDelayEndsAt_ = meltDelay.IsRunning() ? eng::Time::time() + seconds : -1;
}

eng::Task IgloBuildScript::MeltDelayRoutine(float seconds) {
    co_await eng::Seconds(seconds);
    meltDelayEndsAt_ = -1;
    builder->StartMelt();
    if (progressImage) progressImage->SetActive(false);
    Iglo* iglo = ParentIglo.Get();
    if (iglo) iglo->IgniteFire();
    if (iglo && iglo->igloAiManager) iglo->igloAiManager->StartCustomerleaveTimer();
}

void IgloBuildScript::StopMelting() {
    // A group released before its fire was lit leaves no delay behind to light it in an empty igloo.
    StopTask(meltDelay);
    meltDelayEndsAt_ = -1;
    if (Iglo* iglo = ParentIglo.Get()) iglo->ExtinguishFire();
    builder->StopMelt();
}

IgloBuildScript::Service IgloBuildScript::TakeService() {
    Service s;
    if (meltDelayEndsAt_ >= 0) s.delayLeft = std::max(0.0f, static_cast<float>(meltDelayEndsAt_ - eng::Time::time()));
    StopTask(meltDelay);
    meltDelayEndsAt_ = -1;
    if (builder->_melting) {
        s.melting = true;
        builder->StopMelt();
    }
    if (Iglo* iglo = ParentIglo.Get()) s.fire = iglo->IsFireIgnited();
    return s;
}

void IgloBuildScript::ResumeService(const Service& s) {
    LevelStart();
    if (s.delayLeft >= 0) StartMeltDelay(s.delayLeft);
    if (s.melting && builder) builder->StartMelt();
    // A first start of this level put the fire out; the visit keeps it.
    if (Iglo* iglo = ParentIglo.Get(); iglo && s.fire) iglo->IgniteFire();
    if (s.melting && progressImage) progressImage->SetActive(false);
}

void IgloBuildScript::UpdateProgressText() {
    if (!progressText || !builder) return;
    // The blocks' float sum of a full structure may sit a hair below the whole number.
    const int have = static_cast<int>(std::floor(builder->currentHealth() + 1e-3f));
    progressText->SetText(std::to_string(have) + "/" + std::to_string(neededIce));
}

void IgloBuildScript::CheckProgressTextVisibility() {
    if (progressImage && builder) progressImage->SetActive(builder->NeedIceCube());
}

eng::GameObject* IgloBuildScript::Board() const {
    return progressImage ? progressImage.Get() : CubeIntake::Board();
}

void IgloBuildScript::UnhideProgressImage() {
    if (progressImage) progressImage->SetActive(true);
}

