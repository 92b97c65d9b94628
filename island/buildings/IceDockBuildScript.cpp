/*
 * Fills a dock's ice structure once, then switches its melting on and off and writes the cube
 * count on the label. The builder and canMelt are switched together, because Melting() reports
 * canMelt alone.
 */
#include "island/buildings/IceDockBuildScript.h"

#include <cmath>

#include "engine/Reflect.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/IceDock.h"
#include "island/customers/IceDockAiManager.h"

std::string IceDockBuildScript::ProgressLabel(float h, int neededIce) {
    // Rounding up comes first: with 10 needed, 9.2 already reads "Full", while 8.7 reads "8/10"
    // and 0.7 reads "1/10".
    if (std::ceil(h) >= static_cast<float>(neededIce)) return "Full";
    const float v = (h >= 0.2f && h <= 0.8f) ? std::nearbyint(h) : std::floor(h);
    return std::to_string(static_cast<int>(v)) + "/" + std::to_string(neededIce);
}

void IceDockBuildScript::DockStart() {
    // A second call must not build again, as Build fills every block.
    if (started_) return;
    started_ = true;
    builder->Build(static_cast<float>(neededIce), totalMeltTime);
    StopMelting();
    Invoke("CheckProgressText", kProgressCheckDelay, [this] { CheckProgressText(); });
}

void IceDockBuildScript::Start() { DockStart(); }

void IceDockBuildScript::StartInServiceProgress() {
    builder->StartMelt();
    parentIceDock->iceDockAiManager->StartCustomerleaveTimer();
    canMelt = true;
}

void IceDockBuildScript::StopMelting() {
    builder->StopMelt();
    canMelt = false;
}

void IceDockBuildScript::CheckProgressText() {
    if (progressText) progressText->SetText(ProgressLabel(builder->currentHealth(), neededIce));
}

PaidBuilding* IceDockBuildScript::Owner() const { return parentIceDock.Get(); }
