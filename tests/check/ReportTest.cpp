// The run's progression in the report, against what a test sees happen on the real island: each
// zone's last payment, a card pressed, every note paid and every visitor let go.
#include "engine/Report.h"
#include "island/customers/IceDockAiManager.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/production/IceMine.h"
#include "island/upgrades/UpgradeCardCumulative.h"
#include "island/upgrades/UpgradeCardSelection.h"
#include "island/upgrades/UpgradeManagerSelecter.h"
#include "tests/check/IslandPlay.h"

using namespace check;

namespace {

// Keeps its own tally of purchases, paid notes and departed visitors from the state of the
// island's objects, so the report is compared with something it did not produce itself.
class Report : public IslandPlay {
protected:
    struct Seen {
        std::string what, kind;
        double seconds;
    };
    std::vector<Seen> seen;
    // What each zone still cost after the last frame; a purchase is the step from above zero to
    // zero or below.
    std::map<Unlocker*, int> owed;
    int notesPaid = 0;
    int released = 0;
    // Pairs of building and visitor, so one who left a building for another still counts as gone
    // from the first.
    std::set<std::pair<const void*, const CustomerController*>> inside;

    // The kind comes from the object's real type. A type not listed gives "?", which then shows up
    // as a mismatch against the report.
    static Seen Bought(IUnlocker* thing) {
        if (auto* m = dynamic_cast<IceMine*>(thing)) return {m->ID, "mine", eng::Time::time()};
        if (auto* i = dynamic_cast<Iglo*>(thing)) return {i->ID, "igloo", eng::Time::time()};
        if (auto* r = dynamic_cast<PenguinRock*>(thing)) return {r->ID, "rock", eng::Time::time()};
        if (auto* d = dynamic_cast<IceDock*>(thing)) return {d->ID, "dock", eng::Time::time()};
        return {"?", "?", eng::Time::time()};
    }

    std::vector<IgloAiManager*> igloos;
    std::vector<PenguinRockAiManager*> rockVisitors;
    std::vector<IceDockAiManager*> dockVisitors;

    // Call once after each Launch: it reads the lists Launch fills, and a second call would add a
    // second listener to every depot and count each note twice.
    void Watch() {
        igloos = w->FindObjectsOfType<IgloAiManager>(true);
        rockVisitors = w->FindObjectsOfType<PenguinRockAiManager>(true);
        dockVisitors = w->FindObjectsOfType<IceDockAiManager>(true);
        // Zones without a target are left out, which is why Observe can use Target() unchecked.
        for (Unlocker* z : zones)
            if (z->Target()) owed[z] = z->Target()->GetCurrentMoneyAmount();
        for (MoneyDepot* d : notes) d->onNotePaid.Add([this] { notesPaid++; });
    }
    // After each frame: a zone paid off is a purchase; a visitor gone from a building was served.
    void Observe() {
        // A price going 30, 10, -4 is recorded once, at -4; from then on the remembered price is
        // not above zero.
        for (auto& [z, before] : owed) {
            const int now = z->Target()->GetCurrentMoneyAmount();
            if (before > 0 && now <= 0) seen.push_back(Bought(z->Target()));
            before = now;
        }
        std::set<std::pair<const void*, const CustomerController*>> now;
        for (auto* v : igloos)
            for (auto& c : v->customersInIglo) now.insert({v, c.Get()});
        for (auto* v : rockVisitors)
            for (auto& c : v->customers) now.insert({v, c.Get()});
        for (auto* v : dockVisitors)
            for (auto& c : v->customersInside) now.insert({v, c.Get()});
        // Adds one for each pair present after the last frame and missing now.
        for (auto& p : inside) released += !now.count(p);
        inside = std::move(now);
    }
    // Steps the frames itself instead of calling Play, because Observe has to see each one: with
    // frames skipped, a visitor could come and go unnoticed and purchase times would be late.
    void Run(double seconds) {
        for (int64_t f = 0, n = static_cast<int64_t>(seconds * 60); f < n; f++) {
            PlayerStep();
            w->Frame(kDt);
            Observe();
            ASSERT_EQ(check.Check(*w), "");
        }
    }
    // Runs the card's event directly, without walking the player to it. A card of neither type
    // does nothing and fails the count below.
    void Press(eng::Component* card, const std::string& what, const char* kind) {
        const size_t before = Stats().purchases().size();
        if (auto* c = dynamic_cast<UpgradeCardCumulative*>(card)) c->ExecuteTheEvent();
        if (auto* c = dynamic_cast<UpgradeCardSelection*>(card)) c->ExecuteTheEvent();
        ASSERT_EQ(Stats().purchases().size(), before + 1) << what << " was bought";
        // Added by hand because cards have no zone for Observe to watch. Pressing between two Runs
        // keeps the list in time order.
        seen.push_back({what, kind, eng::Time::time()});
    }
};

TEST_F(Report, ListsThisRunsPurchasesInOrderWithItsEarningsVisitorsAndLongestWait) {
    Launch();
    Watch();
    eng::Json game = eng::Report::Game();
    EXPECT_TRUE(game["purchases"].empty());
    // Kept as the starting figure; the later count must be lower by exactly the number of
    // purchases seen.
    const int forSale = game["forSale"];
    EXPECT_NEAR(game["longestGapSeconds"].get<double>(), eng::Time::time(), 1e-3) << "no purchase yet: the whole run";

    Run(100);
    UpgradeCardCumulative* speed = nullptr;
    for (auto* c : w->FindObjectsOfType<UpgradeCardCumulative>(true))
        if (c->CounterScrObj && c->CounterScrObj->gameObject()->name == "SpeedCounter") speed = c;
    ASSERT_TRUE(speed);
    Press(speed, "SpeedCounter", "upgrade");
    Run(20);
    Iglo* first = iglooLevels.front()->ParentIglo.Get();
    UpgradeCardSelection* type2 = nullptr;
    // The index counts from zero, so 1 is the card for type 2. The parent is compared too, since
    // other igloos may have a card with the same index.
    for (auto* c : w->FindObjectsOfType<UpgradeCardSelection>(true))
        if (c->index == 1 && c->parentSelectManager && c->parentSelectManager->parentIglo.Get() == first) type2 = c;
    ASSERT_TRUE(type2);
    Press(type2, first->ID + " type 2", "iglooType");
    Run(80);

    game = eng::Report::Game();
    ASSERT_GE(seen.size(), 6u);
    ASSERT_EQ(game["purchases"].size(), seen.size()) << game["purchases"].dump();
    // The gap is measured from the start of the run, between purchases and on to the end. With
    // purchases at 10, 25 and 90 seconds and an end at 200, the gaps are 10, 15, 65 and 110, so
    // the longest is 110.
    double longest = 0, from = 0;
    for (size_t i = 0; i < seen.size(); i++) {
        const eng::Json& p = game["purchases"][i];
        SCOPED_TRACE(seen[i].what);
        EXPECT_EQ(p["what"], seen[i].what);
        EXPECT_EQ(p["kind"], seen[i].kind);
        EXPECT_NEAR(p["seconds"].get<double>(), seen[i].seconds, 1e-3);
        longest = std::max(longest, seen[i].seconds - from);
        from = seen[i].seconds;
    }
    longest = std::max(longest, eng::Time::time() - from);
    // Each purchase is one thing fewer for sale.
    EXPECT_EQ(game["forSale"], forSale - static_cast<int>(seen.size()));
    EXPECT_NEAR(game["longestGapSeconds"].get<double>(), longest, 1e-3);
    EXPECT_GT(eng::Time::time() - from, 30) << "the run ends with a wait that the gap must reach to";
    // Key A's gifts are in the wallet, not in what was earned.
    EXPECT_GT(notesPaid, 0);
    EXPECT_EQ(game["moneyEarned"], MoneyUiMovement::kNoteValue * notesPaid);
    const IslandStats::Ledger& books = Stats().ledger();
    EXPECT_GT(books.moneyGiven, 0);
    // Ties report and wallet together: starting with 20, earning 300, given 500 and spending 700
    // leaves 120. Gifts counted as earnings would break the sum.
    EXPECT_EQ(Cash(), books.walletAtStart + game["moneyEarned"].get<int64_t>() + books.moneyGiven - books.moneySpent);
    EXPECT_GT(released, 0);
    EXPECT_EQ(game["customersServed"], released);
    // Every building kind bought counts, the first run starting from nothing.
    const auto minesSeen = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.kind == "mine"; });
    ASSERT_GT(minesSeen, 0);
    const auto buildings = std::count_if(seen.begin(), seen.end(), [](const Seen& s) {
        return s.kind == "mine" || s.kind == "igloo" || s.kind == "rock" || s.kind == "dock";
    });
    ASSERT_GT(buildings, minesSeen) << "more than mines were bought";
    EXPECT_EQ(game["buildingsBought"], buildings);

    // Back on the same save: what it restores was bought in an earlier run.
    const int cash = Cash();
    // Watch is not called again, and its lists still point at the earlier run's objects, so from
    // here only the report and the wallet are read, never Observe.
    Launch();
    ASSERT_EQ(Cash(), cash);
    game = eng::Report::Game();
    EXPECT_TRUE(game["purchases"].empty()) << game["purchases"].dump();
    EXPECT_EQ(game["moneyEarned"], 0);
    EXPECT_EQ(game["customersServed"], 0);
    EXPECT_EQ(game["minesBought"], minesSeen);
    EXPECT_EQ(game["buildingsBought"], buildings) << "what the save restores is still bought";
}

}  // namespace
