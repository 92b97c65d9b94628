/*
 * Runs the end-of-level screen from the result to the next load. Reveal sets the panels and
 * buttons for a win or a loss and starts the matching effect. From there ReTrySameLevel reloads
 * the current level, while GoNextLevel loads the next one, after a transition if the game manager
 * names one. Both paths hide this screen, the leaderboard and the effects before asking for the
 * load.
 */
#include "framework/UIEndGame.h"

#include "engine/Sound.h"
#include "framework/GameManager.h"
#include "framework/LeaderboardController.h"
#include "framework/UIEffectsManager.h"
#include "framework/UIManager.h"
#include "framework/Show.h"

namespace Quarn::Core {

void UIEndGame::Reveal(bool fail) {
    gameObject()->SetActive(true);
    // A delayed button still due from an earlier win would otherwise turn up on a fail screen, or
    // too early on a new win.
    CancelInvoke("ShowNextButtondelay");
    GameManager* gm = GameManager::instance.Get();
    if (fail) {
        Show(FailPanel, true);
        Show(WinPanel, false);
        Show(NextLevelButton, false);
        Show(ReTryButton, true);
    } else {
        Show(FailPanel, false);
        Show(WinPanel, true);
        Show(NextLevelButton, false);
        Show(ReTryButton, false);
        eng::Sound::Play("level_won");
        // The delay falls back to one second when there is no game manager.
        Invoke("ShowNextButtondelay", gm ? gm->ShowNextButtonDelay : 1.0f, [this] { ShowNextButtondelay(); });
        if (gm && gm->ShowLeaderboard)
            if (UIManager* ui = UIManager::instance.Get())
                if (auto* board = ui->leaderboardController.Get()) board->Reveal();
    }
    if (UIEffectsManager* fx = UIEffectsManager::instance.Get()) fx->PlayEndGameEffect(fail);
}

void UIEndGame::ShowNextButtondelay() { Show(NextLevelButton, true); }

void UIEndGame::HideLeaderboard() {
    if (UIManager* ui = UIManager::instance.Get())
        if (auto* board = ui->leaderboardController.Get()) board->Hide();
}

void UIEndGame::ReTrySameLevel() {
    Show(ReTryButton, false);
    gameObject()->SetActive(false);
    HideLeaderboard();
    if (UIEffectsManager* fx = UIEffectsManager::instance.Get()) fx->DisableAllEffects();
    if (GameManager* gm = GameManager::instance.Get()) gm->LoadCurrentLevel();
}

void UIEndGame::GoNextLevel() {
    // Hidden at once, so it cannot be tapped again while the transition plays.
    Show(NextLevelButton, false);
    GameManager* gm = GameManager::instance.Get();
    if (!gm || gm->GoToNextLevelAnim == ScreenTransitionAnim::none) {
        nextLevel();
        return;
    }
    // Registered before the animation is started, so its end cannot be missed.
    gm->EndOfAnimEvent.Add(this, "EndOfTransitionAnim", [this] { EndOfTransitionAnim(); });
    gm->PlayTransitionAnim(gm->GoToNextLevelAnim, 1);
}

void UIEndGame::EndOfTransitionAnim() {
    // Left registered, the handler would call nextLevel again the next time the event fires.
    if (GameManager* gm = GameManager::instance.Get()) gm->EndOfAnimEvent.Remove(this, "EndOfTransitionAnim");
    nextLevel();
}

void UIEndGame::nextLevel() {
    gameObject()->SetActive(false);
    HideLeaderboard();
    if (UIEffectsManager* fx = UIEffectsManager::instance.Get()) fx->DisableAllEffects();
    if (GameManager* gm = GameManager::instance.Get()) gm->LoadNextLevel();
}

}  // namespace Quarn::Core
