// The figures a run reports: the headless summary and the "game" object of --report FILE.
// Game code adds what it can tell when it registers its types, for example
//
//   eng::Report::AddContributor([](eng::Json& game) {
//       if (Wallet::instance) game["money"] = Wallet::instance->money;
//   });
#pragma once
#include <functional>
#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::json;

class Report {
public:
    using Contributor = std::function<void(Json& game)>;
    static void AddContributor(Contributor c);
    // Every contributor in the order they were added, over one object.
    static Json Game();
};

}  // namespace eng
