/*
 * Shows the win or fail effect together with the camera that draws it. Awake hides both effects,
 * Start stacks the camera over the main one and leaves it off, and the two public calls then
 * switch it on and off.
 */
#include "framework/UIEffectsManager.h"

#include <algorithm>

#include "framework/Show.h"

namespace Quarn::Core {

void UIEffectsManager::Awake() {
    instance = this;
    DisableAllEffects();
}

void UIEffectsManager::Start() {
    if (eng::Camera* main = eng::Camera::main.Get()) {
        auto& stack = main->overlayCameras;
        // The search keeps a camera already in the stack from being added twice.
        if (std::find(stack.begin(), stack.end(), MyCam) == stack.end()) stack.emplace_back(MyCam);
    }
    MyCam->gameObject()->SetActive(false);
}

void UIEffectsManager::PlayEndGameEffect(bool fail) {
    MyCam->gameObject()->SetActive(true);
    Show(fail ? EndGameFailEffect : EndGameWinEffect, true);
}

void UIEffectsManager::DisableAllEffects() {
    Show(EndGameWinEffect, false);
    Show(EndGameFailEffect, false);
    MyCam->gameObject()->SetActive(false);
}

}  // namespace Quarn::Core
