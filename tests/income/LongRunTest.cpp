// Hours of island life, headless and seeded: tourists keep coming while a scripted player keeps the
// three igloos, a penguin rock and an ice dock supplied with ice and collects their notes. Every
// frame the run's bookkeeping must hold; at the end spawning stops and every tourist goes back to
// the pool.
//
// ICE_LONG_RUN_MINUTES sets the simulated time; sanitizer builds run a shorter stretch by default.
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/Penguin.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/customers/IceDockAiManager.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/save/IceDockManager.h"
#include "island/save/PenguinRockManager.h"
#include "tests/income/IncomeFixture.h"

using namespace income;
using eng::Vec3;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The Clang test is
// nested because a compiler without __has_feature could not parse the call on the same line as the
// defined check.
#define ICE_LONG_RUN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ICE_LONG_RUN_SANITIZED 1
#endif
#endif

namespace {

#ifdef ICE_LONG_RUN_SANITIZED
// 72000 frames at 60 a second, against 648000 for the ordinary 180 minutes.
constexpr double kDefaultMinutes = 20;
#else
constexpr double kDefaultMinutes = 180;
#endif

// Accepts any positive number, fractions included, and ignores text after it, so 30min gives 30.
// Unset, empty, unreadable, zero or negative values fall back to the default.
double SimulatedMinutes() {
    if (const char* v = std::getenv("ICE_LONG_RUN_MINUTES"); v && *v) {
        char* end = nullptr;
        const double m = std::strtod(v, &end);
        if (end != v && m > 0) return m;
    }
    return kDefaultMinutes;
}

// These must match the names given to the three igloos in SetUp, since every lookup goes by name.
const char* kIglos[] = {"A", "B", "C"};

// Four blocks in two layers, the structure's delivery zone `side` metres to its side.
std::string Structure(const std::string& script, float side, const std::string& more) {
    // The blocks are named B0 to B3, the names the builder's buildCubes list refers to, with the
    // lower layer first. The text in more is pasted after a comma inside the script component, so
    // it must hold at least one member and no trailing comma.
    std::string blocks;
    const char* pos[] = {"-0.5, 0.25, 0", "0.5, 0.25, 0", "-0.5, 0.75, 0", "0.5, 0.75, 0"};
    for (int i = 0; i < 4; i++)
        blocks += std::string(i ? ", " : "") + R"({"name": "B)" + std::to_string(i) + R"(", "position": [)" + pos[i] +
                  R"(], "components": [{"type": "MeshRenderer", "mesh": "box", "color": "#D8F1FF",
                     "material": {"_Melt": 0, "_Fire": 0}}, {"type": "BuildCube"}]})";
    // The side offset moves only the collider's center; the object and its blocks stay in the
    // middle of the building. The delivery spots in SetUp repeat the same offset and must change
    // with it.
    return R"({"name": "Ice", "components": [
          {"type": "BoxCollider", "isTrigger": true, "center": [)" + F(side) + R"(, 0, 0], "size": [2, 1, 2]},
          {"type": "IceBuilder", "buildCubes": ["./B0", "./B1", "./B2", "./B3"]},
          {"type": ")" + script + R"(", "builder": ".", "progressText": "./Board/Text", )" + more + R"(}],
        "children": [)" + blocks + R"(,
          {"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
           "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]})";
}

std::string Zone(const std::string& target) {
    // The zone lies 5 metres behind its building. The target is a full scene path, while the
    // collider reference is the zone itself.
    return R"({"name": "Zone", "position": [0, 0, -5], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": ")" + target + R"(", "unlockerCollider": ".", "buyFillBar": "./Fill"}],
        "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";
}

// The depot `side` metres to the building's side, paying in the island's notes.
std::string Depot(float side) {
    return R"({"name": "Depot", "position": [)" + F(side) + R"(, 0, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "MoneyDepot", "spawnPoint": "./Pile", "rows": 3, "columns": 2, "moneyToSpawn": "/Templates/Note"}],
        "children": [{"name": "Pile"}]})";
}

std::string Spots(int n) {
    // Seats stand one metre apart from x = -1, so three of them lie at -1, 0 and 1. Each entry
    // begins with a comma and so has to follow another child in the list; for n = 0 the text is
    // empty and the list stays valid.
    std::string s;
    for (int i = 0; i < n; i++)
        s += R"(, {"name": "S)" + std::to_string(i) + R"(", "position": [)" + F(-1.0f + static_cast<float>(i)) +
             R"(, 0, 2.2], "rotation": [0, 180, 0], "components": [{"type": "SitPoint"}]})";
    return s;
}

// A rock at (-12, 0, -6) taking two visitors (its ice to the left, its notes to the right) and a
// dock at (12, 0, -6) taking groups of two (the other way round), both facing the waiting line.
std::string RocksAndDocks() {
    // Begins with a comma because SetUp pastes it behind the last object of the scene's list. Its
    // parts refer to each other by full paths such as /Rocks/Rock, so renaming an object means
    // changing those paths and the lookups in SetUp. The dock has three seats for its groups of
    // two.
    return R"(,
  {"name": "Rocks", "components": [{"type": "PenguinRockManager"}], "children": [
    {"name": "Rock", "position": [-12, 0, -6], "components": [
       {"type": "PenguinRock", "ID": "rock-1", "penguinRockOpenCost": 90, "remainingCost": 90,
        "parentManager": "/Rocks", "penguinManager": "./Troop", "penguinRocksBuilder": "./Ice",
        "penguinRockAiManager": "./Visitors", "moneyDepotRef": "./Depot", "_unlocker": "./Zone",
        "buildingAdder": ".", "penguinHoldPoint": "./Hold", "penguinRockMesh": "./Mesh"},
       {"type": "BuildingAdderToCustomerManager", "owner": "."}],
     "children": [
       {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": "#8A96A3"}]},
       {"name": "Hold", "position": [0, 1, 0], "children": [
          {"name": "Stay0", "position": [-0.5, 0, 0]}, {"name": "Stay1", "position": [0.5, 0, 0]}]},
       )" + Structure("PenguinRocksBuilder", -4, R"("totalMeltTime": 30, "neededIce": 4, "parentPenguinRock": "/Rocks/Rock")") + R"(,
       {"name": "Troop", "components": [{"type": "PenguinRockPenguinManager", "penguins": ["./P0", "./P1"],
          "penguinsStayPos": ["../Hold/Stay0", "../Hold/Stay1"], "penguinSpawnPos": "./Away"}],
        "children": [
          {"name": "P0", "components": [{"type": "Animator"}, {"type": "Penguin", "penguinAnimator": "."}]},
          {"name": "P1", "components": [{"type": "Animator"}, {"type": "Penguin", "penguinAnimator": "."}]},
          {"name": "Away", "position": [0, 0, -6]}]},
       )" + Zone("/Rocks/Rock") + ", " + Depot(4) + R"(,
       {"name": "Visitors", "components": [{"type": "PenguinRockAiManager", "parentPenguinRock": "/Rocks/Rock",
          "stayTimePerCustomer": 6, "maxCustomerCount": 2, "waypoints": ["./W0"], "leaveWaypoints": ["./L0"],
          "customerLeavePoints": ["./L0"], "sitpoints": ["./S0", "./S1"]}],
        "children": [{"name": "W0", "position": [2, 0, 4]}, {"name": "L0", "position": [3, 0, -4]})" + Spots(2) + R"(]}]}]},
  {"name": "Docks", "components": [{"type": "IceDockManager", "iceDocks": ["./Dock"]}], "children": [
    {"name": "Dock", "position": [12, 0, -6], "components": [
       {"type": "IceDock", "ID": "dock-1", "IceDockOpenCost": 120, "remainingCost": 120,
        "parentManager": "/Docks", "iceDockBuildScript": "./Ice", "iceDockAiManager": "./Visitors",
        "moneyDepotRef": "./Depot", "_unlocker": "./Zone", "buildingAdder": ".", "iceDockMesh": "./Mesh",
        "oltaRoot": "./Gear"},
       {"type": "BuildingAdderToCustomerManager", "owner": "."}],
     "children": [
       {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "box", "color": "#9C7A54"}]},
       {"name": "Gear", "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]},
       )" + Structure("IceDockBuildScript", 4, R"("totalMeltTime": 30, "neededIce": 4, "parentIceDock": "/Docks/Dock")") + ", " +
           Zone("/Docks/Dock") + ", " + Depot(-4) + R"(,
       {"name": "Visitors", "components": [{"type": "IceDockAiManager", "parentIceDock": "/Docks/Dock",
          "waitTimePerCustomerGroup": 6, "maxCustomerCount": 2, "customerArrivePoints": ["./A0"],
          "leaveWaypoints": ["./L0"], "sitPoints": ["./S0", "./S1", "./S2"]}],
        "children": [{"name": "A0", "position": [-2, 0, 4]}, {"name": "L0", "position": [-3, 0, -4]})" + Spots(3) + R"(]}]}]})";
}

// Holds three things: the table of five buildings, the scripted player's current job, and the
// counts the rules are checked against. A test calls Bind once, then for each frame PlayerStep,
// the world's Frame and Violation, in that order. Violation compares the new state with what it
// noted a frame earlier, so a skipped call could hide a release.
class LongRun : public Income {
protected:
    // Where the player picks up cubes (a stand-in for a mine depot: one cube every 0.1 s).
    const Vec3 kFetchSpot{0, 0, -14};

    // Looked up once: paths are searched by name, far too slow for every frame of hours.
    struct Site {
        // Exactly one kind is filled in: iglo with visitors, or rock, or dock. The methods test
        // rock, then dock, and otherwise take the site for an igloo. depot and the two spots are
        // set for every kind.
        Iglo* iglo = nullptr;
        IgloAiManager* visitors = nullptr;
        PenguinRock* rock = nullptr;
        IceDock* dock = nullptr;
        MoneyDepot* depot = nullptr;
        Vec3 delivery, depotSpot;
        // Asked for anew at each use, because an igloo's builder belongs to its current level and
        // the test changes levels during the run.
        IceBuilder* structure() const {
            if (rock) return rock->penguinRocksBuilder->builder.Get();
            if (dock) return dock->iceDockBuildScript->builder.Get();
            return iglo->CurrentLevel()->builder.Get();
        }
        size_t Inside() const {
            if (rock) return rock->penguinRockAiManager->customers.size();
            if (dock) return dock->iceDockAiManager->customersInside.size();
            return visitors->customersInIglo.size();
        }
        bool Holds(CustomerController* c) const {
            if (rock) return rock->penguinRockAiManager->IfGivenCustomerContainsInside(c);
            if (dock) return dock->iceDockAiManager->IfGivenCustomerContainsInside(c);
            return visitors->IfGivenCustomerContainsInside(c);
        }
        // What a release pays: the rock 4 even for nobody, the dock 5 per group, an igloo a note
        // per place of its level at that moment.
        int ReleasePay() const {
            // Right only in the frame a release is noticed, since an igloo's pay follows the level
            // it has at that moment.
            if (rock) return 4;
            if (dock) return 5;
            return visitors->maxCustomerCountByLevel[static_cast<size_t>(iglo->currentLevel)];
        }
    };
    std::map<std::string, Site> sites;
    // Uses at, so a misspelt name throws instead of quietly adding an empty site that every later
    // loop would trip over.
    const Site& site(const std::string& n) { return sites.at(n); }
    int Owed() const {
        // Notes dropped but not yet in the wallet; the wallet rule subtracts them from all notes
        // dropped.
        int n = 0;
        for (auto& [k, s] : sites) n += s.depot->NoteCount();
        return n;
    }

    enum class Job { Idle, Fetch, Deliver, Collect };
    Job job = Job::Idle;
    std::string target;
    // Counts frames spent at the fetch spot, not the walk there. It is not cleared when the player
    // leaves, so a part-count carries over to the next visit.
    int fetchTimer = 0;

    void SetUp() override {
        Income::SetUp();
        // A fixed seed makes the run repeatable, so the frame named in a failure can be reached
        // again. It is set before the scene starts, so the start-up draws from it too.
        eng::Random::InitState(424242);
        SceneSetup setup;
        setup.iglos.resize(3);
        setup.iglos[0] = {"A", -10, {2, 3}, {8, 10}, {8, 10}, 3, 40};
        setup.iglos[1] = {"B", 0, {3, 4}, {10, 12}, {10, 12}, 4, 60};
        // A hut for one: whoever is left in the line at the end still gets in.
        setup.iglos[2] = {"C", 10, {1}, {6}, {6}, 1, 80};
        // Five limits, as many as there are buildings in this run. Violation holds the number of
        // spawned tourists against the limit in force.
        setup.caps = {4, 8, 10, 16, 22};
        setup.minWait = 1;
        setup.maxWait = 3;
        // Everything bought in an earlier run.
        PrepareSave({{"A"}, {"B"}, {"C"}}, 0);
        // The prepared save was given only the igloos, so it is loaded again to add the rock and
        // the dock. Their IDs must equal those in RocksAndDocks for the scene to find them as
        // bought.
        MainSaveLoad::Load();
        MainSaveLoad& s = *MainSaveLoad::instance;
        s.penguinRockReferences.emplace();
        s.penguinRockReferences->Add(MainSaveLoad::PenguinRockReferences("rock-1", 0, 0, E_BuildingStates::InService));
        s.iceDockReferences.emplace();
        s.iceDockReferences->Add(MainSaveLoad::IceDockReferences("dock-1", 0, 0, E_IceDockStates::InService));
        MainSaveLoad::Save();
        // The flush comes before the instance is dropped, so the save is written out before the
        // scene starts and has to read it back.
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();

        std::string text = SceneText(setup);
        // Tells the level manager about the two added managers, which the generated scene text
        // does not mention.
        text = Replace(text, R"("igloM": "/Iglos")", R"("igloM": "/Iglos", "penguinRockM": "/Rocks", "iceDockM": "/Docks")");
        // The last closing bracket ends the scene's outermost list, so text inserted in front of
        // it becomes its last entries.
        const size_t end = text.rfind(']');
        text.insert(end, RocksAndDocks());
        StartText(text);
        for (const char* n : kIglos) {
            // Here the [] operator is meant to create the entry. References into a std::map stay
            // valid while further sites are added.
            Site& st = sites[n];
            st.iglo = iglo(n);
            st.visitors = visitors(n);
            st.depot = depot(n);
            st.delivery = DeliverySpot(n);
            st.depotSpot = DepotSpot(n);
        }
        Site& r = sites["Rock"];
        r.rock = Get<PenguinRock>("/Rocks/Rock");
        r.depot = r.rock->moneyDepotRef.Get();
        // The same -4 that is passed to Structure for the rock; the dock below uses +4. A mismatch
        // would leave the player standing outside the delivery zone.
        r.delivery = Pos("/Rocks/Rock") + Vec3(-4, 0, 0);
        r.depotSpot = r.depot->transform()->position();
        Site& d = sites["Dock"];
        d.dock = Get<IceDock>("/Docks/Dock");
        d.depot = d.dock->moneyDepotRef.Get();
        d.delivery = Pos("/Docks/Dock") + Vec3(4, 0, 0);
        d.depotSpot = d.depot->transform()->position();
        cube = Go("/Templates/Cube");
    }
    eng::GameObject* cube = nullptr;

    static bool Needs(IceBuilder* b) { return b->NeedIceCube(); }

    // One frame of the scripted player: choose a job when idle, then steer to where it is done.
    void PlayerStep() {
        // Runs before the world's frame, so the jobs are judged on the state the last frame left
        // behind.
        auto* s = stack();
        const int carried = static_cast<int>(s->collectables.size());
        std::string neediest;
        // Starts above full health, so the first structure in need is taken whatever its level. On
        // a tie the name that sorts first wins.
        float lowest = 2;
        for (auto& [n, st] : sites)
            if (Needs(st.structure()) && st.structure()->CurrentHealthPercent() < lowest) {
                lowest = st.structure()->CurrentHealthPercent();
                neediest = n;
            }
        switch (job) {
            case Job::Deliver:
                if (carried == 0 || !Needs(site(target).structure())) job = Job::Idle;
                break;
            case Job::Fetch:
                // Fetching goes on until the stack is full, even if a structure runs low
                // meanwhile; the ice is then taken to the neediest in one trip.
                if (carried >= s->MaxAmount) job = Job::Idle;
                break;
            case Job::Collect:
                if (site(target).depot->moneys.empty()) job = Job::Idle;
                break;
            case Job::Idle:
                break;
        }
        // A job that has just ended is replaced in the same frame. Ice comes before money: notes
        // are collected only when no structure needs a cube.
        if (job == Job::Idle) {
            if (!neediest.empty() && carried > 0) {
                job = Job::Deliver;
                target = neediest;
            } else if (!neediest.empty()) {
                job = Job::Fetch;
            } else {
                // The strict comparison with 0 passes over empty depots, so target changes only
                // when there is something to collect.
                size_t most = 0;
                for (auto& [n, st] : sites)
                    if (st.depot->moneys.size() > most) {
                        most = st.depot->moneys.size();
                        target = n;
                    }
                if (most > 0) job = Job::Collect;
            }
        }
        switch (job) {
            case Job::Deliver: Steer(site(target).delivery); break;
            case Job::Collect: Steer(site(target).depotSpot); break;
            case Job::Fetch:
                // The timer advances only in frames where Steer returns true. At the sixth one a
                // cube appears 2 metres behind the spot and flies to the player, 10 cubes a second
                // at 60 frames.
                if (Steer(kFetchSpot) && ++fetchTimer >= 6) {
                    fetchTimer = 0;
                    eng::GameObject* go = w->Instantiate(*cube, kFetchSpot + Vec3(0, 0, -2), eng::Identity());
                    go->SetActive(true);
                    go->GetComponent<CollectibleIce>()->LerpToPlayer();
                }
                break;
            // Waiting happens at the fetch spot, so the next fetch starts without a walk.
            case Job::Idle: Steer(kFetchSpot); break;
        }
    }

    // ---- the run's bookkeeping ----
    struct Known {
        // A Ref yields null once its object is destroyed, which lets Violation report a lost
        // tourist instead of reading freed memory.
        eng::Ref<CustomerController> c;
        int64_t outSince = -1;  // frame it last came out of the pool, -1 while pooled
    };
    // Each tourist is added once, when first seen, and never removed. The final size is therefore
    // the number of different tourists, which the pool has to account for at the end.
    std::vector<Known> known;
    // drops comes from the depots' own events, while expectedNotes is worked out from the releases
    // seen. Keeping the two sources apart is what gives their comparison its worth.
    std::map<std::string, int> drops, expectedNotes, releases;
    std::map<std::string, size_t> insideBefore;
    // The frame of the rock's latest intake, or -1 before the first, when there is no gap to
    // measure.
    int64_t lastRockTake = -1;
    int startCash = 0;

    // Call it once, before the first frame. Without it drops and the wallet's baseline stay at 0;
    // a second call would count every note twice.
    void Bind() {
        startCash = Cash();
        for (auto& [n, st] : sites) {
            // The callback outlives this loop and needs a name of its own. A structured binding
            // also cannot be captured by a lambda before C++20.
            const std::string name = n;
            st.depot->onNoteDropped.Add([this, name] { drops[name]++; });
        }
    }

    bool InList(const std::vector<eng::Ref<CustomerController>>& list, const CustomerController* c) const {
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    // Seats: never more taken than visitors, and every visitor at its activity on a seat of its own.
    static void CheckSeats(const std::string& n, const std::vector<eng::Ref<SitPoint>>& seats,
                           const std::vector<eng::Ref<CustomerController>>& inside, E_CustomerActionState seated,
                           std::ostringstream& why) {
        // Each seated visitor claims a taken seat within 5 cm and strikes it off the list. With
        // two visitors on one seat, the first claims it and the second finds none, so sharing is
        // caught even when the totals look right.
        std::vector<SitPoint*> full;
        for (auto& s : seats)
            if (s->isFull) full.push_back(s.Get());
        // Fewer taken seats than visitors is allowed here, as some may still be walking; only a
        // surplus means a seat was not given back.
        if (full.size() > inside.size()) why << n << " has " << full.size() << " seats taken by " << inside.size() << "; ";
        for (auto& r : inside) {
            // Visitors not at the building's activity are passed over, since they need not be on a
            // seat.
            if (r->currentActionState != seated) continue;
            auto on = std::find_if(full.begin(), full.end(), [&](SitPoint* s) {
                return glm::distance(r->transform()->position(), s->transform()->position()) < 0.05f;
            });
            if (on == full.end())
                why << n << ": a visitor is at its activity where no seat of its own is; ";
            else
                full.erase(on);
        }
    }

    // The troop: off the rock once a release finds the ice at half or less, on it once refilled.
    void CheckPenguins(std::ostringstream& why) {
        PenguinRock* rock = site("Rock").rock;
        PenguinRockPenguinManager* troop = rock->penguinManager.Get();
        const float h = rock->penguinRocksBuilder->currentHealth();
        for (size_t i = 0; i < troop->penguins.size(); i++) {
            eng::Transform* t = troop->penguins[i]->transform();
            if (!eng::IsFinite(t->position())) why << "a penguin at a non-finite place; ";
            // A penguin on its way has no fixed place to compare, so only its finite position is
            // checked.
            if (troop->IsMoving(static_cast<int>(i))) continue;
            const bool home = t->parent() == troop->penguinsStayPos[i].Get();
            const bool away = t->parent() == troop->penguinSpawnPos.Get();
            // A resting penguin must hang under its own spot or under the way out, within a
            // millimetre of that parent.
            if ((!home && !away) || glm::length(t->localPosition) > 1e-3f)
                why << "penguin " << i << " stands still off both its spot and the way out; ";
            // Only the two ends are fixed. At a health of 0.7 either place is accepted, because
            // the troop leaves and returns at different levels. At half or less with visitors
            // still there, it may stay until their release.
            if (h >= 0.99f && !home) why << "penguin " << i << " is away from a full rock; ";
            if (h <= 0.5f && !rock->penguinRocksBuilder->canMelt && !away)
                why << "penguin " << i << " stays on a rock at " << h << " nobody visits; ";
        }
    }

    // Empty when every rule holds, else what broke.
    std::string Violation() {
        // Not a pure check: it also records new tourists, releases and the head counts for the
        // next comparison. Every rule is tested even after one has failed, and the messages are
        // joined.
        std::ostringstream why;
        CustomerManager* m = customers();
        CustomerWaitingLine* line = m->FirstLine();
        const int64_t frame = eng::Time::frameCount();
        if (static_cast<int>(m->spawnedCustomers.size()) > m->CurrentCap())
            why << m->spawnedCustomers.size() << " spawned over the cap " << m->CurrentCap() << "; ";
        for (auto& r : m->spawnedCustomers) {
            if (!r) {
                why << "a spawned customer is gone; ";
                continue;
            }
            // Tourists are found through the spawned list but stay in known afterwards, so those
            // back in the pool are still checked each frame.
            if (std::none_of(known.begin(), known.end(), [&](const Known& k) { return k.c == r; }))
                known.push_back({r, frame});
        }
        for (Known& k : known) {
            CustomerController* c = k.c.Get();
            if (!c) {
                why << "a customer object was destroyed; ";
                continue;
            }
            const bool out = c->gameObject()->activeSelf();
            // Set only in the first frame out and cleared in the pool, so a reused tourist gets a
            // fresh waiting time on each trip.
            if (out && k.outSince < 0) k.outSince = frame;
            if (!out) k.outSince = -1;
            const bool spawned = InList(m->spawnedCustomers, c);
            const bool inLine = InList(line->customersInLine, c);
            const bool waiting = InList(m->waitingCustomers, c);
            int buildings = 0;
            // Should be 0 or 1. A tourist held by two buildings counts as neither inside nor
            // leaving, so places becomes 0 and the rule below reports it.
            for (auto& [n, st] : sites) buildings += st.Holds(c);
            // Exactly one of: pool, line (or its 0.1 s walk-up), building, leaving chain.
            const bool pool = !out;
            const bool lined = out && !c->hasEnteredArea;
            const bool inside = out && c->hasEnteredArea && buildings == 1;
            const bool leaving = out && c->hasEnteredArea && buildings == 0;
            const int places = pool + lined + inside + leaving;
            if (places != 1 || buildings > 1) why << c->gameObject()->name << " is in " << places << " places; ";
            if (out != spawned) why << "out of the pool " << out << " but spawned " << spawned << "; ";
            if (pool && (inLine || waiting || buildings)) why << "a pooled customer is still listed; ";
            if (c->hasEnteredArea && (inLine || waiting)) why << "a taken customer is still in the line; ";
            if (waiting && !inLine) why << "waiting but not in the line; ";
            // The walk-up of 0.1 s is 6 frames; the limit of 8 leaves two to spare.
            if (lined && !inLine && frame - k.outSince > 8) why << "spawned " << frame - k.outSince << " frames ago, not in the line; ";
            if (out && (!eng::IsFinite(c->transform()->position()) || !eng::IsFinite(c->transform()->rotation())))
                why << "a customer at a non-finite pose; ";
        }
        for (auto& [n, st] : sites) {
            const size_t inside = st.Inside();
            // Applies to igloos only, since visitors is null for the rock and the dock. An empty
            // igloo still refusing would take nobody again.
            if (st.visitors && !st.visitors->canTakeCustomer && inside == 0)
                why << n << " refuses visitors with nobody inside; ";
            // A release shows as the count falling to 0 since the last check. For the dock, 2 to 0
            // adds one release and 5 notes. This has to come before insideBefore is overwritten
            // below.
            if (insideBefore[n] > 0 && inside == 0) {
                releases[n]++;
                expectedNotes[n] += st.ReleasePay();
            }
            if (st.rock) {
                // One visitor per check, a check every 4 s at most.
                if (inside > insideBefore[n] + 1) why << "the rock took " << inside - insideBefore[n] << " at once; ";
                if (inside > insideBefore[n]) {
                    // 240 frames are 4 seconds at 60 a second.
                    if (lastRockTake >= 0 && frame - lastRockTake < 240)
                        why << "the rock took a visitor " << frame - lastRockTake << " frames after the last; ";
                    lastRockTake = frame;
                }
                if (inside > 2) why << "the rock holds " << inside << " of 2; ";
            }
            // The dock takes a whole group at once, or nobody.
            if (st.dock && inside != insideBefore[n] && inside != 0 && !(insideBefore[n] == 0 && inside == 2))
                why << "the dock went from " << insideBefore[n] << " to " << inside << " visitors; ";
            insideBefore[n] = inside;
            // Compared in the same frame as the release, so the depot must drop the whole payment
            // at once; notes that come a frame late fail here.
            if (drops[n] != expectedNotes[n])
                why << n << " dropped " << drops[n] << " notes, the releases owe " << expectedNotes[n] << "; ";
            if (st.visitors) CheckSeats(n, st.visitors->sitPoints, st.visitors->customersInIglo, E_CustomerActionState::lying, why);
            if (st.rock)
                CheckSeats(n, st.rock->penguinRockAiManager->sitpoints, st.rock->penguinRockAiManager->customers,
                           E_CustomerActionState::camera, why);
            if (st.dock)
                CheckSeats(n, st.dock->iceDockAiManager->sitPoints, st.dock->iceDockAiManager->customersInside,
                           E_CustomerActionState::fishing, why);
            for (auto& note : st.depot->moneys)
                if (!note || !eng::IsFinite(note->transform()->position())) why << n << ": a note is lost or at a non-finite place; ";
        }
        CheckPenguins(why);
        int dropped = 0;
        for (auto& [n, d] : drops) dropped += d;
        // Nothing is bought in this run, so the wallet can only grow by collected notes. With 10
        // dropped and 3 still owed, it must stand 7 note values above the start.
        if (Cash() != startCash + MoneyUiMovement::kNoteValue * (dropped - Owed()))
            why << "wallet " << Cash() << " is not what the collected notes paid; ";
        if (!eng::IsFinite(PlayerPosition())) why << "the player at a non-finite place; ";
        return why.str();
    }
};

TEST_F(LongRun, HoursOfVisitorsKeepEveryCountStraightAndEndWithEveryTouristInThePool) {
    Bind();
    // Minutes may be fractional: 0.5 gives 1800 frames.
    const int64_t frames = static_cast<int64_t>(SimulatedMinutes() * 60 * 60);
    for (int64_t f = 0; f < frames; f++) {
        // A type change now and then, with or without a group inside.
        if (f == frames / 3) site("A").iglo->SetCurrentLevel(1, true);
        if (f == 2 * frames / 3) site("B").iglo->SetCurrentLevel(1, true);
        PlayerStep();
        w->Frame(kDt);
        // Stops at the first broken rule, because later messages would mostly be its consequences.
        if (std::string v = Violation(); !v.empty()) FAIL() << "frame " << eng::Time::frameCount() << ": " << v;
    }
    // Business went on the whole time.
    int released = 0;
    for (auto& [n, r] : releases) {
        // In 180 minutes each building must release more than 60 groups. Names enter this map only
        // with a first release, so a building that never served is missing here and is caught by
        // the loop over sites below.
        EXPECT_GT(r, SimulatedMinutes() / 3) << n << " served a group every few minutes at least";
        released += r;
    }
    for (auto& [n, st] : sites) EXPECT_GT(releases[n], 0) << n << " never served";
    EXPECT_GT(Cash() - startCash, 0);

    // Closing time: no more tourists; those on the island finish their visits and go.
    customers()->SetEnabled(false);
    const int64_t closing = 20 * 60 * 60;
    int64_t f = 0;
    // Ends as soon as the last tourist is back, or after 72000 frames; the expectation after the
    // loop tells the two apart. The player keeps working so that the remaining visits still get
    // ice.
    for (; f < closing && !customers()->spawnedCustomers.empty(); f++) {
        PlayerStep();
        w->Frame(kDt);
        if (std::string v = Violation(); !v.empty()) FAIL() << "after closing, frame " << eng::Time::frameCount() << ": " << v;
    }
    EXPECT_TRUE(customers()->spawnedCustomers.empty()) << "still out after 20 minutes";
    EXPECT_TRUE(customers()->waitingCustomers.empty());
    EXPECT_TRUE(customers()->FirstLine()->customersInLine.empty());
    for (auto& [n, st] : sites) {
        EXPECT_EQ(st.Inside(), 0u) << n;
        // Checks the payments once more now that all buildings are empty, so the last groups are
        // included.
        EXPECT_EQ(drops[n], expectedNotes[n]) << n;
    }
    for (auto* ai : {site("Rock").rock->penguinRockAiManager.Get()})
        for (auto& s : ai->sitpoints) EXPECT_FALSE(s->isFull) << "a rock spot still taken";
    for (auto* ai : {site("Dock").dock->iceDockAiManager.Get()})
        for (auto& s : ai->sitPoints) EXPECT_FALSE(s->isFull) << "a dock spot still taken";
    eng::GameObject* tourist = Go("/Templates/Tourist");
    EXPECT_EQ(eng::ObjectPool::Get().CountActive(tourist), 0);
    // The pool must hold exactly the tourists seen during the run: fewer means one was lost, more
    // means one was made that never showed up as spawned.
    EXPECT_EQ(eng::ObjectPool::Get().CountInactive(tourist), static_cast<int>(known.size()));
    for (Known& k : known) EXPECT_FALSE(k.c->gameObject()->activeSelf());
    // Kept in the test report so that runs of different length or seed can be compared.
    RecordProperty("releases", released);
    RecordProperty("rockReleases", releases["Rock"]);
    RecordProperty("dockReleases", releases["Dock"]);
    RecordProperty("customers", static_cast<int>(known.size()));
}

}  // namespace
