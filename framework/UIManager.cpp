/*
 * Switches the game's panels and keeps the money label current. Awake publishes the instance,
 * hooks the money callback, lists the panels and creates the effects rig; Start then fills in what
 * depends on the game manager and the leaderboard. StartGame and ShowEndLevel close the listed
 * panels before showing their own, and PlayTransitionAnim passes a trigger name to the overlay's
 * animator.
 */
#include "framework/UIManager.h"

#include <string>

#include "engine/World.h"
#include "framework/GameManager.h"
#include "framework/LeaderboardController.h"
#include "framework/SaveLoadSystem.h"
#include "framework/Show.h"

namespace Quarn::Core {

void UIManager::Awake() {
    instance = this;
    // Looks the instance up on each call instead of capturing this, so it does nothing when the
    // reference is empty.
    SaveLoadSystem::moneyChanged = [] {
        if (UIManager* ui = instance.Get()) ui->UpdateMoneyText();
    };
    panels.clear();
    panels.push_back(MainMenuPanel);
    panels.push_back(InGamePanel);
    // The end screen is held as a component, so its object is listed; a null entry is harmless
    // because Show skips it.
    panels.push_back(EndGameUI ? EndGameUI->gameObject() : nullptr);
    Show(NextSubLevelButton, false);
    if (eng::Animator* overlay = transitionAnimator.Get()) overlay->gameObject()->SetActive(false);
    if (eng::GameObject* tpl = UIEffectManagerTemplate.Get()) {
        eng::GameObject* rig = eng::World::Current().Instantiate(*tpl, kEffectsRigPosition, eng::Identity());
        // The template waits hidden in the scene; its copy is the live rig.
        rig->SetActive(true);
    }
    CloseAllPanels();
    Show(MainMenuPanel, true);
}

void UIManager::OnDestroy() {
    // If another manager's Awake has since taken over the instance, the callback is that manager's
    // and must stay.
    if (instance.Get() == this) SaveLoadSystem::moneyChanged = nullptr;
}

void UIManager::Start() {
    UpdateMoneyText();
    const GameManager* gm = GameManager::instance.Get();
    Show(InGameMoneyTextRoot, gm && gm->ShowMoneyOnUI);
    if (auto* board = leaderboardController.Get()) {
        board->Build();
        board->gameObject()->SetActive(false);
        board->titleText->text = leadderBoardTitle;
    }
}

void UIManager::StartGame() {
    CloseAllPanels();
    Show(InGamePanel, true);
}

void UIManager::CloseAllPanels() {
    for (auto& p : panels) Show(p, false);
}

void UIManager::UpdateMoneyText() {
    eng::Text* label = InGameCoinText.Get();
    const SaveLoadSystem* save = SaveLoadSystem::instance.get();
    // Before a save is loaded, or with no label linked, the text is left as it is.
    if (!label || !save) return;
    // Widened before adding, since two amounts of 2,000,000,000 would overflow 32 bits.
    const int64_t money = static_cast<int64_t>(save->CurrentPlayerMoney()) + save->PlayerMoney();
    label->text = std::to_string(money) + "<sprite index=0>";
}

void UIManager::ShowGoNextSystemPanel() { Show(NextSubLevelButton, true); }

void UIManager::GoNextSysten() {
    Show(NextSubLevelButton, false);
    if (LevelManager* level = LevelManager::instance.Get()) level->StartCurrentSubLevel();
}

void UIManager::ShowEndLevel(bool fail) {
    CloseAllPanels();
    if (UIEndGame* end = EndGameUI.Get()) end->Reveal(fail);
}

void UIManager::PlayTransitionAnim(const std::string& anim) {
    // Comes before the overlay test, so the callback hears of the trigger even when no animator is
    // linked.
    if (onTransitionTrigger) onTransitionTrigger(anim);
    eng::Animator* overlay = transitionAnimator.Get();
    if (!overlay) return;
    // Hidden since start-up (and again after each opening): show it before the trigger lands.
    overlay->gameObject()->SetActive(true);
    overlay->SetTrigger(anim);
}

}  // namespace Quarn::Core
