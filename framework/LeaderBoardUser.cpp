#include "framework/LeaderBoardUser.h"

#include "framework/LeaderboardData.h"

namespace Quarn::UI::Leaderboard {

void LeaderBoardUser::Build(int _score, int _id, bool User) {
    if (eng::Text* t = ID.Get()) t->text = "#" + std::to_string(_id);
    if (eng::Text* t = Score.Get()) t->text = std::to_string(_score);
    if (User) {
        for (auto& bg : backGrounds)
            if (eng::Image* img = bg.Get()) img->color = eng::Color::White();
        if (eng::Text* t = Name.Get()) t->text = "YOU";
    } else if (eng::Text* t = Name.Get()) {
        t->text = Data::RandomNick();
    }
}

void LeaderBoardUser::UpdateValues(const std::string& _score, const std::string& _ID) {
    if (eng::Text* t = Score.Get()) t->text = _score;
    if (eng::Text* t = ID.Get()) t->text = _ID;
}

}  // namespace Quarn::UI::Leaderboard
