// The simulated leaderboard's table and the invented player handles its rows are named with.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Quarn::UI::Leaderboard {

class Data {
public:
    using NickList = std::vector<std::pair<std::string, std::vector<std::string>>>;

    // Simulated players' scores by table index, best first; set by LeaderboardController::Build.
    static inline std::vector<int> scores;
    // Handles grouped by locale code, in a fixed key order (the random pick walks the keys in order).
    static const NickList allNicks;
    // A further list of handles; nothing picks from it.
    static const std::vector<std::string> animals;

    // A uniformly chosen locale, then a uniformly chosen handle of it.
    static const std::string& RandomNick();
};

}  // namespace Quarn::UI::Leaderboard
