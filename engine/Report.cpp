#include "engine/Report.h"

#include <vector>

namespace eng {

namespace {
// A function-local list: contributors are added from static initialisers in any order.
std::vector<Report::Contributor>& Contributors() {
    static std::vector<Report::Contributor> list;
    return list;
}
}  // namespace

void Report::AddContributor(Contributor c) { Contributors().push_back(std::move(c)); }

Json Report::Game() {
    Json game = Json::object();
    for (auto& c : Contributors()) c(game);
    return game;
}

}  // namespace eng
