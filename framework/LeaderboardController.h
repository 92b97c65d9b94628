// The simulated world leaderboard of the win screen: a score table computed from a curve, the
// player's place in it before and after the level, a window of rows around both places, and the
// animation that lifts the player's row, counts its score up and scrolls it to the new place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/UI.h"
#include "framework/LeaderBoardUser.h"

namespace Quarn::UI::Leaderboard {

// Which rows a reveal builds, in list order, and whether the player's row travels.
struct BoardPlan {
    struct Row {
        int index = 0;
        int score = 0;
        bool user = false;
        bool operator==(const Row&) const = default;
    };
    int oldPlace = -1;
    int newPlace = -1;
    std::vector<Row> rows;
    int newUserRow = -1;  // position in rows
    int oldUserRow = -1;  // position in rows, -1 when there is none
    // The place did not change: the old badge is built and taken away again, nothing moves.
    bool dropOldUser = false;
    bool animate = false;

    // The table indices of the rows a person sees once the board has settled.
    std::vector<int> FinalIndices() const;
};

class LeaderboardController : public eng::Component {
public:
    eng::Ref<LeaderBoardUser> LeaderBoardUserTemplate;
    eng::Ref<eng::RectTransform> ScrollPanel;
    // Rows outside it are not drawn (their CanvasGroup goes clear); unset draws every row.
    eng::Ref<eng::RectTransform> viewport;
    eng::Ref<eng::GameObject> UpdatingPanel;
    eng::Ref<eng::Text> ScoreText;
    eng::Ref<eng::Text> MaxScoreText;
    eng::Ref<eng::Text> titleText;
    eng::AnimationCurve slideAnim;
    eng::AnimationCurve ScoreCurve;
    // The list lays its rows out top to bottom, this far apart (canvas units).
    float rowHeight = 80;

    std::vector<eng::Ref<LeaderBoardUser>> _userspool;
    eng::Ref<LeaderBoardUser> oldUser;
    eng::Ref<LeaderBoardUser> newUser;
    int OldUserRank = -1;
    int NewUserRank = -1;

    int _numberofUser() const;
    int _MaxScore() const;
    int _UserTotalScore() const;
    int _UserIngameScore() const;
    int _UserMaxScore() const;

    void Build();
    void Reveal();
    // Stops the animation and hides the board (and with it its development keys).
    void Hide();
    bool IsAnimating() const { return slideCorRef.IsRunning(); }

    void Update() override;
    void LateUpdate() override;

    // ---- the algorithms, on plain data ----
    static std::vector<int> ComputeScores(const eng::AnimationCurve& curve, int numberOfUsers, int maxScore);
    // The first index whose score `value` reaches, or -1.
    static int FindPlace(const std::vector<int>& scores, int64_t value);
    static BoardPlan Plan(const std::vector<int>& scores, int64_t totalScore, int64_t ingameScore);
    // "0": rounded to a whole number; "00": the same with at least two digits.
    static std::string Format0(double v);
    static std::string Format00(double v);

    // The development keys, split out so tests can press them without a keyboard.
    void HandleDevelopmentKeys();

    template <class F> static void Reflect(F& f) {
        f.Required("LeaderBoardUserTemplate", &LeaderboardController::LeaderBoardUserTemplate);
        f.Required("ScrollPanel", &LeaderboardController::ScrollPanel);
        f.Required("viewport", &LeaderboardController::viewport);
        f.Required("UpdatingPanel", &LeaderboardController::UpdatingPanel);
        f.Required("ScoreText", &LeaderboardController::ScoreText);
        f.Required("MaxScoreText", &LeaderboardController::MaxScoreText);
        f.Required("titleText", &LeaderboardController::titleText);
        f("slideAnim", &LeaderboardController::slideAnim);
        f("ScoreCurve", &LeaderboardController::ScoreCurve);
        f("rowHeight", &LeaderboardController::rowHeight);
        f.Method("Reveal", &LeaderboardController::Reveal);
        f.Method("Hide", &LeaderboardController::Hide);
    }

private:
    eng::Task SlideAnim();
    LeaderBoardUser* MakeRow(const BoardPlan::Row& row);
    void LayoutRows();
    void ClipRows();

    eng::TaskHandle slideCorRef;
    // The list's place in the scene: scrolls are made from it, so rows above the player's stay in view.
    eng::Vec2 listOffset_{0};
    bool haveListOffset_ = false;
    eng::Vec2 ListOffset();
};

}  // namespace Quarn::UI::Leaderboard
