#include "framework/UIEffectsManager.h"

#include <algorithm>

#include "framework/Show.h"

namespace Quarn::Core {

void UIEffectsManager::Awake() {
    instance = this;
    DisableAllEffects();
}

void UIEffectsManager::Start() {
    if (eng::Camera* main = eng::Camera::main.Get())
        if (eng::Camera* mine = MyCam.Get()) {
            auto& stack = main->overlayCameras;
            if (std::find(stack.begin(), stack.end(), eng::Ref<eng::Camera>(mine)) == stack.end()) stack.emplace_back(mine);
        }
    if (eng::Camera* mine = MyCam.Get()) mine->gameObject()->SetActive(false);
}

void UIEffectsManager::PlayEndGameEffect(bool fail) {
    if (eng::Camera* mine = MyCam.Get()) mine->gameObject()->SetActive(true);
    Show(fail ? EndGameFailEffect : EndGameWinEffect, true);
}

void UIEffectsManager::DisableAllEffects() {
    Show(EndGameWinEffect, false);
    Show(EndGameFailEffect, false);
    if (eng::Camera* mine = MyCam.Get()) mine->gameObject()->SetActive(false);
}

}  // namespace Quarn::Core
