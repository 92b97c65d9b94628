// One row of the world leaderboard: rank, score and handle, inside a movable Placer.
#pragma once
#include <string>
#include <vector>

#include "engine/UI.h"

namespace Quarn::UI::Leaderboard {

class LeaderBoardUser : public eng::Component {
public:
    eng::Ref<eng::Text> ID;
    eng::Ref<eng::Text> Score;
    eng::Ref<eng::Text> Name;
    // The row's content; the player's travels from the old row to the new one.
    eng::Ref<eng::RectTransform> Placer;
    std::vector<eng::Ref<eng::Image>> backGrounds;

    void Build(int _score, int _id, bool User);
    void UpdateValues(const std::string& _score, const std::string& _ID);

    template <class F> static void Reflect(F& f) {
        f.Required("ID", &LeaderBoardUser::ID);
        f.Required("Score", &LeaderBoardUser::Score);
        f.Required("Name", &LeaderBoardUser::Name);
        f.Required("Placer", &LeaderBoardUser::Placer);
        f.Required("backGrounds", &LeaderBoardUser::backGrounds);
    }
};

}  // namespace Quarn::UI::Leaderboard
