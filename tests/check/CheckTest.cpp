// The island's bookkeeping, held every frame of real play, and each rule breaking when the fault it
// guards against is made on purpose.
#include "engine/Tween.h"
#include "tests/check/IslandPlay.h"

using namespace check;

namespace {

// Adds nothing to the base: it only names the suite. The rules are held inside Play and PlayUntil,
// which call the check after every frame and stop at the first broken rule.
class Holds : public IslandPlay {};

TEST_F(Holds, MinutesOfPlayBuyingEveryZoneKeepEveryCountStraight) {
    Launch();
    // Play returns the first broken rule with its frame number, so comparing with an empty string
    // prints the reason. Eight minutes at 60 frames a second is 28800 checked frames.
    ASSERT_EQ(Play(8 * 60), "");
    const auto& l = Stats().ledger();
    std::set<std::string> kinds;
    for (auto& p : Stats().purchases()) kinds.insert(p.kind);
    // Every kind of building came into play, with cubes, notes and visitors going round.
    EXPECT_EQ(kinds, (std::set<std::string>{"mine", "igloo", "rock", "dock"}));
    EXPECT_GT(l.cubesDelivered, 50);
    EXPECT_GT(l.notesCredited, 20);
    EXPECT_GT(Stats().customersServed(), 20);
    RecordProperty("cubes delivered", static_cast<int>(l.cubesDelivered));
    RecordProperty("notes credited", static_cast<int>(l.notesCredited));
    RecordProperty("served", static_cast<int>(Stats().customersServed()));
}

TEST_F(Holds, ARestartCountsTheRestoredCubesAndNotesAsThereFromTheStart) {
    Launch();
    // Notes left lying and cubes left in the depots are what the save brings back.
    ASSERT_EQ(Play(2 * 60), "");
    // The player keeps collecting notes, so a fixed playing time could end with every pile empty.
    // Waiting for two notes on one pile gives the restart something to restore; if that takes over
    // 120 seconds, the text says so.
    ASSERT_EQ(PlayUntil([&] {
                  for (MoneyDepot* d : notes)
                      if (d->moneys.size() >= 2) return true;
                  return false;
              }, 120),
              "");
    // The second Launch runs on the same data folder, and it looks up zones, mines and piles
    // again, so the lists no longer point into the first run.
    Launch();
    const auto& l = Stats().ledger();
    EXPECT_GT(l.cubesRestored, 0);
    EXPECT_GT(l.notesRestored, 0);
    EXPECT_EQ(l.walletAtStart, Cash());
    EXPECT_EQ(Play(60), "");
}

// ---- each rule catches its fault ----

struct Fault {
    // Also becomes part of the test's name once punctuation is replaced, so two faults must still
    // differ after that.
    const char* name;
    // Played (with the player) until this holds, then the fault is made.
    std::function<bool(IslandPlay&)> ready;
    // Called straight after ready held, with no frame between, so it may use what ready found
    // without testing for null again.
    std::function<void(IslandPlay&)> make;
    const char* rule;  // the start of the broken rule's text
};
// GoogleTest finds this by argument lookup and prints a failing parameter by its name instead of
// its raw bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

IceMineDepot* DepotWithCubes(IslandPlay& p) {
    for (IceMineDepot* d : p.mines)
        if (d->Count() > 0) return d;
    return nullptr;
}
// The last entry is tested as well as the list, because the faults take the object behind
// moneys.back() and an entry may hold nothing.
MoneyDepot* PileWithNotes(IslandPlay& p) {
    for (MoneyDepot* d : p.notes)
        if (!d->moneys.empty() && d->moneys.back()) return d;
    return nullptr;
}
// Passes over customers already marked as entered: the faults need one whose only place is the
// line.
CustomerController* InLine(IslandPlay&) {
    CustomerWaitingLine* line = CustomerManager::instance->FirstLine();
    for (auto& r : line->customersInLine)
        if (r && !r->hasEnteredArea) return r.Get();
    return nullptr;
}
IgloAiManager* AnIgloo(IslandPlay& p) { return p.iglooLevels.front()->ParentIglo->igloAiManager.Get(); }

const Fault kFaults[] = {
    {"a cube lying in a mine depot destroyed", [](IslandPlay& p) { return DepotWithCubes(p) != nullptr; },
     [](IslandPlay& p) { eng::Destroy(DepotWithCubes(p)->collectibles.back()->gameObject()); }, "cubes cut ="},
    {"a carried cube dropped", [](IslandPlay&) { return !IslandPlay::stack()->collectables.empty(); },
     [](IslandPlay&) { eng::Destroy(IslandPlay::stack()->RemoveCollectable()->gameObject()); }, "cubes cut ="},
    {"a cube both in a depot and in the stack", [](IslandPlay& p) { return DepotWithCubes(p) != nullptr; },
     [](IslandPlay& p) { IslandPlay::stack()->collectables.push_back(DepotWithCubes(p)->collectibles.back()); },
     "cubes cut ="},
    {"a delivered cube that never lands", [](IslandPlay&) { return !IslandPlay::Stats().ledger().cubesInFlight.empty(); },
     [](IslandPlay&) { eng::Tweens::Kill(IslandPlay::Stats().ledger().cubesInFlight.back().cube->gameObject()); },
     "cubes land where they are delivered"},
    {"a lying note destroyed", [](IslandPlay& p) { return PileWithNotes(p) != nullptr; },
     [](IslandPlay& p) { eng::Destroy(PileWithNotes(p)->moneys.back()->gameObject()); }, "notes dropped ="},
    {"a note laid on a pile without a drop", [](IslandPlay& p) { return PileWithNotes(p) != nullptr; },
     [](IslandPlay& p) {
         // The copy goes straight into the depot's list, so a note lies there that no drop
         // accounts for.
         MoneyDepot* d = PileWithNotes(p);
         eng::GameObject* go = eng::Instantiate(*d->moneyToSpawn->gameObject(), d->spawnPoint.Get());
         go->SetActive(true);
         d->moneys.emplace_back(go->GetComponent<Money>());
     },
     "notes dropped ="},
    {"a flying note whose depot forgot it", [](IslandPlay& p) {
         for (MoneyDepot* d : p.notes)
             if (d->NotesInFlight() > 0) return true;
         return false;
     },
     [](IslandPlay& p) {
         // Returns after the first depot with a note in the air, so exactly one note is struck
         // off.
         for (MoneyDepot* d : p.notes)
             if (d->NotesInFlight() > 0) return d->OnNotePaid();
     },
     "notes owed by the depots' records"},
    {"money added without a note", [](IslandPlay&) { return true; },
     [](IslandPlay&) { IslandPlay::wallet()->AddMoney(MoneyUiMovement::kNoteValue); }, "money credited ="},
    {"money taken past the books", [](IslandPlay&) { return IslandPlay::wallet()->money > 10; },
     [](IslandPlay&) { IslandPlay::wallet()->money -= 10; }, "money credited ="},
    {"a customer in the line and inside an igloo", [](IslandPlay& p) { return InLine(p) != nullptr; },
     [](IslandPlay& p) { AnIgloo(p)->customersInIglo.emplace_back(InLine(p)); }, "every customer in exactly one place"},
    {"a customer twice in the line", [](IslandPlay& p) { return InLine(p) != nullptr; },
     [](IslandPlay& p) { CustomerManager::instance->FirstLine()->customersInLine.emplace_back(InLine(p)); },
     "every customer in exactly one place"},
    {"a customer sent back to the pool still in the line", [](IslandPlay& p) { return InLine(p) != nullptr; },
     [](IslandPlay& p) { eng::ObjectPool::Get().Return(InLine(p)->gameObject()); }, "every customer in exactly one place"},
    {"objects piling up", [](IslandPlay&) { return true; },
     [](IslandPlay& p) {
         // Counted once before the loop: read in the loop condition, the limit would grow with
         // each object made and never be reached. With 1000 objects, 3000 are added.
         const size_t n = 3 * p.w->ObjectCount();
         for (size_t i = 0; i < n; i++) p.w->CreateGameObject("Leak");
     },
     "object count bounded"},
    {"a non-finite place", [](IslandPlay&) { return true; },
     [](IslandPlay&) { IslandPlay::player()->transform()->localPosition.x = std::numeric_limits<float>::quiet_NaN(); },
     "nothing non-finite"},
};

class Catches : public IslandPlay, public ::testing::WithParamInterface<Fault> {};

TEST_P(Catches, TheFault) {
    const Fault& f = GetParam();
    Launch();
    // Everything bought and going round first.
    ASSERT_EQ(Play(90), "");
    ASSERT_EQ(PlayUntil([&] { return f.ready(*this); }, 300), "");
    f.make(*this);
    // The player stands still for these 180 frames, so fetching or collecting does not muddle the
    // fault.
    const std::string why = Play(3, false);
    // The rule must open the message, not merely occur in it. In "frame 5412: cubes cut = ..." the
    // first ": " is at 10, so the rule has to be found at 12. If nothing broke, the left side is
    // npos and the right wraps round to 1, so the test fails.
    EXPECT_EQ(why.find(f.rule), why.find(": ") + 2) << why;
}

INSTANTIATE_TEST_SUITE_P(Faults, Catches, ::testing::ValuesIn(kFaults), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest takes only letters, digits and underscores here: "a non-finite place" becomes
    // "a_non_finite_place".
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
