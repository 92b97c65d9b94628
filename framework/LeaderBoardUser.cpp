/*
 * Fills a leaderboard row: Build writes all its texts once, and UpdateValues later changes score
 * and rank but leaves the name alone.
 */
#include "framework/LeaderBoardUser.h"

#include "framework/LeaderboardData.h"

namespace Quarn::UI::Leaderboard {

void LeaderBoardUser::Build(int _score, int _id, bool User) {
    ID->text = "#" + std::to_string(_id);
    Score->text = std::to_string(_score);
    if (User) {
        for (auto& bg : backGrounds) bg->color = eng::Color::White();
        Name->text = "YOU";
    } else {
        // Drawn anew on each Build, so a rebuilt board shows other handles.
        Name->text = Data::RandomNick();
    }
}

void LeaderBoardUser::UpdateValues(const std::string& _score, const std::string& _ID) {
    Score->text = _score;
    ID->text = _ID;
}

}  // namespace Quarn::UI::Leaderboard
