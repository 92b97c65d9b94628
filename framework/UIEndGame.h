// The end-of-level screen: a win panel whose next-level button shows after a delay (with the
// world leaderboard when enabled), or a fail panel with a retry button.
#pragma once
#include "engine/Reflect.h"

namespace Quarn::Core {

class UIEndGame : public eng::Component {
public:
    eng::Ref<eng::GameObject> FailPanel;
    eng::Ref<eng::GameObject> WinPanel;
    eng::Ref<eng::GameObject> NextLevelButton;
    eng::Ref<eng::GameObject> ReTryButton;

    void Reveal(bool fail);
    void ReTrySameLevel();
    void GoNextLevel();
    void ShowNextButtondelay();
    void EndOfTransitionAnim();
    void nextLevel();

    template <class F> static void Reflect(F& f) {
        f.Required("FailPanel", &UIEndGame::FailPanel);
        f.Required("WinPanel", &UIEndGame::WinPanel);
        f.Required("NextLevelButton", &UIEndGame::NextLevelButton);
        f.Required("ReTryButton", &UIEndGame::ReTryButton);
        f.Method("ReTrySameLevel", &UIEndGame::ReTrySameLevel);
        f.Method("GoNextLevel", &UIEndGame::GoNextLevel);
    }

private:
    // The board's development keys must not stay live once play goes on.
    void HideLeaderboard();
};

}  // namespace Quarn::Core
