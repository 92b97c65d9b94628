// The screen layer: the main-menu, in-game and end-of-level panels, the money and level labels,
// the next-stage button, the transition overlay and the effects rig under the game.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/UI.h"
#include "framework/UIEndGame.h"

namespace Quarn::UI::Leaderboard {
class LeaderboardController;
}

namespace Quarn::Core {

class UIManager : public eng::Component {
public:
    static inline eng::Ref<UIManager> instance;

    std::string leadderBoardTitle = "World LeaderBoard";
    // Optional, every panel, label and rig below: the island keeps a UIManager with none of them
    // (its own screen does the work), so each is used only when the scene gives it.
    eng::Ref<eng::GameObject> NextSubLevelButton;
    eng::Ref<eng::GameObject> UIEffectManagerTemplate;
    eng::Ref<eng::Text> InGameCoinText;
    eng::Ref<eng::Text> LevelNumber;
    eng::Ref<eng::GameObject> InGameMoneyTextRoot;
    eng::Ref<Quarn::UI::Leaderboard::LeaderboardController> leaderboardController;
    eng::Ref<eng::GameObject> MainMenuPanel;
    eng::Ref<eng::GameObject> InGamePanel;
    // Closed together: main menu, in-game, the end-of-level screen.
    std::vector<eng::Ref<eng::GameObject>> panels;
    eng::Ref<eng::Animator> transitionAnimator;
    eng::Ref<UIEndGame> EndGameUI;
    // Told of every overlay trigger, so sounds or haptics can follow the transitions.
    std::function<void(const std::string&)> onTransitionTrigger;

    // Where the effects rig is put: far below the island, drawn by its own overlay camera.
    static constexpr eng::Vec3 kEffectsRigPosition{0, -5000, 0};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StartGame();
    void CloseAllPanels();
    void UpdateMoneyText();
    void ShowGoNextSystemPanel();
    // The next-stage button: hides itself and starts the sub-level the level moved on to.
    void GoNextSysten();
    void ShowEndLevel(bool fail);
    // Shows the overlay and sets the animator trigger (FadeIN, FadeOut, SlideIN, SlideOUT).
    void PlayTransitionAnim(const std::string& anim);

    template <class F> static void Reflect(F& f) {
        f("leadderBoardTitle", &UIManager::leadderBoardTitle);
        f("NextSubLevelButton", &UIManager::NextSubLevelButton);
        f("UIEffectManagerTemplate", &UIManager::UIEffectManagerTemplate);
        f("InGameCoinText", &UIManager::InGameCoinText);
        f("LevelNumber", &UIManager::LevelNumber);
        f("InGameMoneyTextRoot", &UIManager::InGameMoneyTextRoot);
        f("leaderboardController", &UIManager::leaderboardController);
        f("MainMenuPanel", &UIManager::MainMenuPanel);
        f("InGamePanel", &UIManager::InGamePanel);
        f("transitionAnimator", &UIManager::transitionAnimator);
        f("EndGameUI", &UIManager::EndGameUI);
        f.Method("StartGame", &UIManager::StartGame);
        f.Method("CloseAllPanels", &UIManager::CloseAllPanels);
        f.Method("UpdateMoneyText", &UIManager::UpdateMoneyText);
        f.Method("ShowGoNextSystemPanel", &UIManager::ShowGoNextSystemPanel);
        f.Method("GoNextSysten", &UIManager::GoNextSysten);
    }
};

}  // namespace Quarn::Core
