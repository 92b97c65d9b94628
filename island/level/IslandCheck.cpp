/*
 * Holds a running island to its books, and reads the matching figures out of a save file. The save
 * half decodes a record, sums what its fields count into IslandTotals, and writes or parses them
 * as one line that ends in the hash of the bytes. The other half compares the world with the
 * IslandStats ledger: Check prepares State afresh when the level or the ledger's island count
 * changes, then runs the cube, note, wallet, customer and object rules, which add their breaches
 * to one string. Begin has to come before the rules, since it fills the lists they walk.
 */
#include "island/level/IslandCheck.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include <sstream>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/buildings/Iglo.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/CustomerWaitingLine.h"
#include "island/customers/IgloAiManager.h"
#include "island/customers/SitPoint.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/level/IslandStats.h"
#include "island/money/Money.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyUiMovement.h"
#include "island/money/UI_Money.h"
#include "island/player/CollectibleIce.h"
#include "island/player/StackManager.h"
#include "island/production/IceMineDepot.h"
#include "island/save/MainSaveLoad.h"

// ---- save totals ------------------------------------------------------------------------------

namespace {

// A list the record does not hold counts as an empty one: `f` is simply not called.
template <class T, class F>
void Each(const std::optional<nrbf::List<T>>& list, F&& f) {
    if (list)
        for (const T& r : *list) f(r);
}

// An empty file is a success with no bytes; false means the file could not be opened or the stream
// went bad while reading. `out` is replaced, not appended to, so ReadTotals can reuse one buffer
// for both candidates.
bool ReadBytes(const std::filesystem::path& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The figures of a whole record, with the hash of the bytes it came from.
IslandTotals TotalsOfBytes(std::span<const uint8_t> bytes) {
    MainSaveLoad record = MainSaveLoad::Decode(bytes);
    record.Sanitize();  // as the game does before it uses a record
    IslandTotals t = IslandTotals::Of(record);
    // Hashed from the bytes as given, not from the sanitized record, so the hash identifies the
    // exact file contents even where Sanitize changed a figure.
    t.sha256 = eng::Sha256Hex(bytes);
    return t;
}

}  // namespace

namespace {
// What a record's fields add to the totals, as each field says it counts.
template <class R>
struct FieldTotals {
    const R& r;
    IslandTotals& t;
    // The record's Fields calls this with each member pointer and its rule. Only int32_t members
    // can count; for any other type the body compiles to nothing, so a new counted field of
    // another type would be left out of the totals without a word.
    template <class V> void operator()(const char*, V R::*m, RecordField rule = {}) {
        if constexpr (std::is_same_v<V, int32_t>) {
            switch (rule.counts) {
                case RecordField::Counts::Notes: t.notes += r.*m; break;
                case RecordField::Counts::Cubes: t.cubes += r.*m; break;
                // Only the steps above the lowest level count: a stored 4 with a least of 1 adds
                // 3. Without a least the whole value is added.
                case RecordField::Counts::Levels: t.levels += r.*m - rule.least.value_or(0); break;
                case RecordField::Counts::Nothing: break;
            }
        }
    }
};
}  // namespace

// Adds up the player's own figures and then every record of every list. The hash is left to the
// caller, because the bytes are not known here.
IslandTotals IslandTotals::Of(const MainSaveLoad& s) {
    IslandTotals t;
    t.money = s.currentPlayerMoney;
    // Both player levels start at 1, so levels 3 and 2 add 2 + 1 = 3 and a new player adds 0.
    t.levels = (s.stackUpgradeLevel - 1) + (s.speedUpgradeLevel - 1);
    ForEachRecordList([&](const auto& l) {
        Each(s.*l.member, [&](const auto& r) {
            // A thing is bought once nothing is left to pay, so a remaining cost of 0 or less adds
            // one purchase.
            t.purchases += r.remainingCost <= 0;
            FieldTotals<std::decay_t<decltype(r)>> add{r, t};
            std::decay_t<decltype(r)>::Fields(add);
        });
    });
    return t;
}

// Parse expects these keys in this order with one space between them, so the two must change
// together. The line carries no newline; ListSaves adds it.
std::string IslandTotals::Line() const {
    return "check: saved money=" + std::to_string(money) + " notes=" + std::to_string(notes) +
           " purchases=" + std::to_string(purchases) + " levels=" + std::to_string(levels) +
           " cubes=" + std::to_string(cubes) + " sha256=" + sha256;
}

// The head may stand anywhere in the line, so text before it does no harm. Every field after it
// must be present and in order, otherwise the result is nothing rather than a partly filled total.
std::optional<IslandTotals> IslandTotals::Parse(std::string_view line) {
    constexpr std::string_view kHead = "check: saved ";
    const size_t at = line.find(kHead);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + kHead.size());
    IslandTotals t;
    // Each field in its place, so a line cut short by a kill never passes for a whole one.
    auto number = [&](std::string_view key, int64_t& v) {
        if (rest.substr(0, key.size()) != key) return false;
        rest.remove_prefix(key.size());
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        // from_chars reports a number too large for int64_t through `ec`, so an overflowing figure
        // is refused instead of being clamped.
        if (ec != std::errc{} || end == rest.data()) return false;
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
        // The space proves that the number is complete: a line cut after "money=12" could have
        // been going to say 1234, so it is refused.
        if (rest.empty() || rest.front() != ' ') return false;
        rest.remove_prefix(1);
        return true;
    };
    // Each call eats its own part of `rest`, and the chain stops at the first failure, so the
    // order here has to be the order in which Line prints.
    if (!number("money=", t.money) || !number("notes=", t.notes) || !number("purchases=", t.purchases) ||
        !number("levels=", t.levels) || !number("cubes=", t.cubes))
        return std::nullopt;
    constexpr std::string_view kSha = "sha256=";
    if (rest.substr(0, kSha.size()) != kSha) return std::nullopt;
    rest.remove_prefix(kSha.size());
    // substr stops at the end of the text, so a shortened hash yields fewer than 64 characters and
    // fails the length test.
    const std::string_view hex = rest.substr(0, 64);
    if (hex.size() != 64 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
    // After the 64 digits only the end of the text, a line break or a space may follow; a 65th
    // digit means that this is not the hash Line wrote.
    if (rest.size() > 64 && rest[64] != '\n' && rest[64] != '\r' && rest[64] != ' ') return std::nullopt;
    t.sha256 = std::string(hex);
    return t;
}

// Tries the save and then its backup, and takes the first that can be read and passes the record's
// own check. `problems` keeps the reason for each one refused, even when the backup then serves.
// If neither will do, the totals are those of a new record, sanitized like a loaded one.
SavedTotals ReadTotals(const std::filesystem::path& dataDir) {
    SavedTotals out;
    const std::filesystem::path file = dataDir / MainSaveLoad::kFileName;
    const std::pair<std::filesystem::path, eng::SaveSource> candidates[] = {
        {file, eng::SaveSource::Main}, {eng::SaveWriter::BackupPath(file), eng::SaveSource::Backup}};
    std::vector<uint8_t> bytes;
    for (const auto& [path, source] : candidates) {
        std::error_code ec;
        // A missing file is no problem to report, only a reason to try the next candidate. The
        // error_code form keeps a failing lookup from throwing.
        if (!std::filesystem::exists(path, ec)) continue;
        std::string why;
        if (!ReadBytes(path, bytes))
            why = "cannot be read";
        else
            why = MainSaveLoad::Check(bytes);
        if (why.empty()) {
            out.totals = TotalsOfBytes(bytes);
            out.source = source;
            return out;
        }
        out.problems += (out.problems.empty() ? "" : "; ") + path.filename().string() + ": " + why;
    }
    MainSaveLoad fresh;
    fresh.Sanitize();
    out.totals = IslandTotals::Of(fresh);
    out.source = eng::SaveSource::Fresh;
    return out;
}

void IslandCheck::ListSaves() {
    const std::filesystem::path file = MainSaveLoad::FilePath();
    // The writer has one thread: these are only ever touched there.
    auto last = std::make_shared<std::string>();
    // The hook outlives this call, so it captures the path and the shared hash by value. It reads
    // the file back from the disk, so the line tells what was really stored and not what was meant
    // to be.
    eng::SaveWriter::SetAfterWrite([file, last] {
        std::vector<uint8_t> bytes;
        if (!ReadBytes(file, bytes)) return;  // not written yet: the write was of another file
        std::string line;
        try {
            IslandTotals t = TotalsOfBytes(bytes);
            // The hook also runs after writes of other files, when the save may be unchanged; an
            // equal hash means that these contents were already listed.
            if (t.sha256 == *last) return;
            *last = t.sha256;
            line = t.Line();
        } catch (const std::exception& e) {
            // The writer published what the game cannot read back: say so where the totals go.
            line = "check: saved " + file.filename().string() + " unreadable: " + e.what();
        }
        line += '\n';
        // One write call, so the line is never split by other stderr output.
        for (size_t done = 0; done < line.size();) {
            // write may take only part of the line, so the loop goes on from `done`. A result of 0
            // or less gives up on the rest, which keeps the writer's thread from spinning on a
            // closed stderr.
            const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    });
}

// ---- the per-frame rules ----------------------------------------------------------------------

namespace {

// A structure takes a cube in a 0.5 s jump; a cube still in the air long after never lands.
constexpr double kLongestCubeFlight = 2;
// A tourist is handed to the line 0.1 s after it comes out of the pool (a few long frames later at worst).
constexpr double kLongestWalkUp = CustomerManager::kHandOverDelay + 3 * eng::Time::maximumDeltaTime;
// With 2000 objects at the island's start the rule breaks at the 6001st.
constexpr size_t kObjectBoundFactor = 3;

// Counts the entries whose object still exists; a reference to a destroyed object stays in the
// list but adds nothing.
template <class T>
int64_t Live(const std::vector<eng::Ref<T>>& list) {
    int64_t n = 0;
    for (const auto& r : list) n += static_cast<bool>(r);
    return n;
}

// Looks at the object's own switch, so a hidden parent does not matter. An object already waiting
// to be destroyed no longer counts, though it is still in the world.
bool Shown(const eng::GameObject* go) { return go && go->activeSelf() && !go->IsDestroyPending(); }

template <class T>
void Collect(eng::World& world, std::vector<eng::Ref<T>>& out) {
    out.clear();
    for (T* c : world.FindObjectsOfType<T>(true)) out.emplace_back(c);
}

}  // namespace

struct IslandCheck::State {
    eng::Ref<IceIslandLevelManager> level;
    // The ledger's island count at the last Begin. A different count means a new start even when
    // the level object is the same one.
    int islands = 0;
    size_t objectBound = 0;
    size_t objectsAtStart = 0;
    std::vector<eng::Ref<IceMineDepot>> mineDepots;
    std::vector<eng::Ref<MoneyDepot>> moneyDepots;
    // Where each depot's notes hang while they lie and while they fly to the player.
    std::vector<eng::Ref<eng::Transform>> piles;
    // Every building visitors come to, kind by kind as the level's table of kinds holds them.
    std::vector<eng::Ref<PaidBuilding>> buildings;

    // Every tourist that has been out of the pool since the island started.
    struct Known {
        eng::Ref<CustomerController> c;
        double outSince = -1;  // -1 while pooled
    };
    struct Tally {
        // How often one customer turned up in each kind of list during this check; more than once
        // in any of them is a breach. `building` keeps the last building that listed it, or -1.
        int spawned = 0, line = 0, waiting = 0, buildings = 0;
        int building = -1;  // into buildingNames
    };
    // "igloo iglo-1", ...: one per building, in its order.
    std::vector<std::string> buildingNames;
    // `known` only grows while an island lasts. `index` gives a customer's place in it, and
    // `tally` is laid out the same way, so one number serves all three.
    std::vector<Known> known;
    std::unordered_map<const CustomerController*, size_t> index;
    std::vector<Tally> tally;

    std::string why;

    void Begin(eng::World& world, IceIslandLevelManager* lv, int n);
    // Breaches are joined rather than replaced, so one check can report several rules at once.
    void Broken(const std::string& rule) {
        if (!why.empty()) why += "; ";
        why += rule;
    }
    void Cubes(const IslandStats::Ledger& l);
    void Notes(const IslandStats::Ledger& l);
    void Wallet(const IslandStats::Ledger& l);
    void Customers();
    void Objects(eng::World& world);

    // The tally of a listed customer, or null (and the rule broken) for one never seen out.
    Tally* Listed(const eng::Ref<CustomerController>& r, const char* where);
};

void IslandCheck::State::Begin(eng::World& world, IceIslandLevelManager* lv, int n) {
    level = lv;
    islands = n;
    // Scene objects, there from the start to the end of the island.
    Collect(world, mineDepots);
    Collect(world, moneyDepots);
    buildings.clear();
    buildingNames.clear();
    // Held things that are not a PaidBuilding are passed over. A building and its name are added
    // together, because Customers finds the name by the building's place in the list.
    for (KindRegistry* kind : lv->Registries())
        for (Purchasable* thing : kind->Held())
            if (auto* b = dynamic_cast<PaidBuilding*>(thing)) {
                buildings.emplace_back(b);
                buildingNames.push_back(std::string(b->Kind()) + " " + b->ID);
            }
    piles.clear();
    for (auto& d : moneyDepots) {
        // Depots may share a spawn point. Each pile is kept once, or Notes would count the notes
        // under it twice.
        eng::Transform* at = d->spawnPoint ? d->spawnPoint.Get() : d->transform();
        if (std::find(piles.begin(), piles.end(), at) == piles.end()) piles.emplace_back(at);
    }
    known.clear();
    index.clear();
    objectsAtStart = world.ObjectCount();
    objectBound = kObjectBoundFactor * objectsAtStart;
}

// Every cube cut or restored must be in just one place. For example, 40 cut and 5 restored make
// 45, which 20 in depots, 10 carried, 1 in flight and 14 delivered account for; a lost or doubled
// cube upsets the balance.
void IslandCheck::State::Cubes(const IslandStats::Ledger& l) {
    int64_t depots = 0;
    for (auto& d : mineDepots)
        if (d) depots += Live(d->collectibles);
    StackManager* stack = StackManager::instance.Get();
    const int64_t carried = stack ? Live(stack->collectables) : 0;
    int64_t flying = 0;
    for (auto& f : l.cubesInFlight) flying += static_cast<bool>(f.cube);
    const int64_t cut = l.cubesCut + l.cubesRestored;
    if (cut != depots + carried + flying + l.cubesDelivered) {
        std::ostringstream o;
        o << "cubes cut = in mine depots + in stacks + in flight + delivered: " << cut << " cut (" << l.cubesRestored
          << " of them restored) but " << depots << " + " << carried << " + " << flying << " + " << l.cubesDelivered
          << " = " << depots + carried + flying + l.cubesDelivered;
        Broken(o.str());
    }
    // Only the front entry is timed, which relies on cubes joining the list in the order they were
    // handed over.
    if (!l.cubesInFlight.empty() && eng::Time::time() - l.cubesInFlight.front().since > kLongestCubeFlight) {
        std::ostringstream o;
        o << "cubes land where they are delivered: one handed to a building "
          << eng::Time::time() - l.cubesInFlight.front().since << " s ago is still in flight";
        Broken(o.str());
    }
}

// Checks two balances: the notes ever dropped against where they are now, and the depots' own
// records against the notes not yet credited. For the second to hold, NoteCount has to keep a note
// until it is credited, not just until it leaves the pile.
void IslandCheck::State::Notes(const IslandStats::Ledger& l) {
    int64_t lying = 0, owed = 0;
    for (auto& d : moneyDepots) {
        if (!d) continue;
        for (auto& note : d->moneys) lying += note && Shown(note->gameObject());
        owed += d->NoteCount();
    }
    // The notes lying in a pile and those flying from it to the player hang under the pile.
    int64_t underPiles = 0;
    for (auto& p : piles)
        if (p)
            for (eng::Transform* t : p->children()) underPiles += Shown(t->gameObject()) && t->GetComponent<Money>();
    int64_t onScreen = 0;
    if (UI_Money* label = UI_Money::instance.Get())
        for (eng::Transform* t : label->GetPositionOfText()->children())
            onScreen += Shown(t->gameObject()) && t->GetComponent<MoneyUiMovement>();
    // Notes under a pile include the lying ones, so those are taken off and the ones crossing the
    // screen added. With 12 under the piles, 9 lying and 2 on the screen, 12 - 9 + 2 = 5 are in
    // flight.
    const int64_t flying = underPiles - lying + onScreen;
    const int64_t dropped = l.notesDropped + l.notesRestored;
    if (dropped != lying + flying + l.notesCredited) {
        std::ostringstream o;
        o << "notes dropped = lying + in flight + credited: " << dropped << " dropped (" << l.notesRestored
          << " of them restored) but " << lying << " + " << flying << " + " << l.notesCredited << " = "
          << lying + flying + l.notesCredited;
        Broken(o.str());
    }
    if (owed != lying + flying) {
        std::ostringstream o;
        o << "notes owed by the depots' records = notes lying + in flight: " << owed << " owed but " << lying << " + "
          << flying << " = " << lying + flying;
        Broken(o.str());
    }
}

void IslandCheck::State::Wallet(const IslandStats::Ledger& l) {
    MoneyManager* wallet = MoneyManager::instance.Get();
    if (!wallet) return;
    // Notes are credited at full value even when the wallet is full, so what did not fit is taken
    // off again. Starting at 100 with 30 given, 50 spent and no overflow, 4 notes should leave 80
    // plus 4 times kNoteValue.
    const int64_t expected =
        l.walletAtStart + MoneyUiMovement::kNoteValue * l.notesCredited + l.moneyGiven - l.moneySpent -
        l.moneyOverflowed;
    if (wallet->money != expected || wallet->money < 0) {
        std::ostringstream o;
        o << "money credited = " << MoneyUiMovement::kNoteValue << " x notes credited: the wallet holds " << wallet->money
          << ", but " << l.walletAtStart << " at the start + " << MoneyUiMovement::kNoteValue << " x "
          << l.notesCredited << " notes + " << l.moneyGiven << " from key A - " << l.moneySpent << " spent - "
          << l.moneyOverflowed << " past a full wallet = " << expected;
        Broken(o.str());
    }
}

// Lists are matched against the customers once seen in the spawned list. A reference whose object
// is gone finds no entry either, and gets its own wording.
IslandCheck::State::Tally* IslandCheck::State::Listed(const eng::Ref<CustomerController>& r, const char* where) {
    const auto it = index.find(r.Get());
    if (it != index.end()) return &tally[it->second];
    Broken(std::string("every customer in exactly one place: ") +
           (r ? "\"" + r->gameObject()->name + "\" is in " + where + " but never came out of the pool"
              : std::string("a customer in ") + where + " is gone"));
    return nullptr;
}

// Works in three passes: enrol the customers newly out of the pool, count where the lists place
// each one, then judge each customer by its counts. The enrolling comes first because Listed
// treats anyone not in `index` as a breach.
void IslandCheck::State::Customers() {
    CustomerManager* m = CustomerManager::instance.Get();
    if (!m) return;
    const double now = eng::Time::time();
    // emplace succeeds only for a customer not met before, and known.size() is read before the
    // push, so it is the place the new entry is about to take.
    for (auto& r : m->spawnedCustomers)
        if (r && index.emplace(r.Get(), known.size()).second) known.push_back({r, now});
    // Sized after the enrolling, so that every place found through `index` has a tally, and zeroed
    // because the counts belong to this check alone.
    tally.assign(known.size(), Tally{});
    if (static_cast<int>(m->spawnedCustomers.size()) > m->CurrentCap())
        Broken("customers out of the pool <= the cap: " + std::to_string(m->spawnedCustomers.size()) + " over " +
               std::to_string(m->CurrentCap()));
    for (auto& r : m->spawnedCustomers)
        if (Tally* t = Listed(r, "the spawned list")) t->spawned++;
    for (auto& line : m->waitingLines)
        if (line)
            for (auto& r : line->customersInLine)
                if (Tally* t = Listed(r, "the waiting line")) t->line++;
    for (auto& r : m->waitingCustomers)
        if (Tally* t = Listed(r, "the waiting queue")) t->waiting++;

    // Each building's visitors, and its seats: never more taken than visitors.
    int b = 0;
    auto building = [&](const std::vector<eng::Ref<CustomerController>>& inside, const std::vector<eng::Ref<SitPoint>>& seats) {
        const std::string& name = buildingNames[static_cast<size_t>(b)];
        for (auto& r : inside)
            if (Tally* t = Listed(r, name.c_str())) {
                t->buildings++;
                t->building = b;
            }
        int64_t full = 0;
        for (auto& s : seats) full += s && s->isFull;
        // Fewer taken seats than visitors is allowed, as a visitor may be inside without one; 3
        // seats taken by 2 visitors is a breach.
        if (full > static_cast<int64_t>(inside.size()))
            Broken("seats taken <= visitors: " + name + " has " + std::to_string(full) + " seats taken by " +
                   std::to_string(inside.size()));
        b++;
    };
    for (auto& v : buildings) {
        // A destroyed building still has its entry in buildingNames, so `b` has to step past it or
        // the later buildings would be reported under the wrong names.
        if (!v) {
            b++;
            continue;
        }
        // The igloo's own rule: it shuts its door while its group is inside, and only then.
        if (auto* iglo = dynamic_cast<const Iglo*>(v.Get());
            iglo && !iglo->igloAiManager->canTakeCustomer && iglo->igloAiManager->customersInIglo.empty())
            Broken("an igloo with nobody inside takes visitors: " + buildingNames[static_cast<size_t>(b)] + " refuses them");
        const PaidBuilding::Visitors visitors = v->VisitorsInside();
        building(visitors.inside, visitors.seats);
    }

    for (size_t i = 0; i < known.size(); i++) {
        Known& k = known[i];
        CustomerController* c = k.c.Get();
        if (!c) {
            Broken("every customer in exactly one place: a customer object was destroyed");
            continue;
        }
        const Tally& t = tally[i];
        const std::string* in = t.building >= 0 ? &buildingNames[static_cast<size_t>(t.building)] : nullptr;
        const bool out = c->gameObject()->activeSelf();
        // Timed from the first check that sees the customer out and reset once it is back in the
        // pool, so each outing gets its own walk-up time.
        if (out && k.outSince < 0) k.outSince = now;
        if (!out) k.outSince = -1;
        std::string wrong;
        // The first test that matches names the fault, and the later ones lean on the earlier:
        // past the second, being out and being in the spawned list mean the same. A customer that
        // has not entered belongs in the line, and one that has must have left line and queue. One
        // that has entered but is in no building passes, and so does one out of the line for no
        // longer than kLongestWalkUp.
        if (t.spawned > 1 || t.line > 1 || t.waiting > 1 || t.buildings > 1)
            wrong = "listed twice (spawned " + std::to_string(t.spawned) + ", line " + std::to_string(t.line) +
                    ", queue " + std::to_string(t.waiting) + ", buildings " + std::to_string(t.buildings) + ")";
        else if (out != (t.spawned > 0))
            wrong = out ? "out of the pool but not in the spawned list" : "in the pool and in the spawned list";
        else if (!out && (t.line || t.waiting || t.buildings))
            wrong = "in the pool and in " + (in ? *in : std::string(t.line ? "the waiting line" : "the waiting queue"));
        else if (out && !c->hasEnteredArea && in)
            wrong = "in the line and in " + *in;
        else if (out && c->hasEnteredArea && (t.line || t.waiting))
            wrong = "taken " + (in ? "into " + *in : std::string("away")) + " but still in the line";
        else if (t.waiting && !t.line)
            wrong = "in the waiting queue but not in the line";
        else if (out && !c->hasEnteredArea && !t.line && now - k.outSince > kLongestWalkUp)
            wrong = "out for " + std::to_string(now - k.outSince) + " s and neither in the line nor taken";
        if (!wrong.empty())
            Broken("every customer in exactly one place: \"" + c->gameObject()->name + "\" (the " + std::to_string(i + 1) +
                   ". out of the pool) is " + wrong);
    }
}

void IslandCheck::State::Objects(eng::World& world) {
    if (world.ObjectCount() > objectBound)
        Broken("object count bounded: " + std::to_string(world.ObjectCount()) + " objects, over " +
               std::to_string(objectBound) + " (" + std::to_string(kObjectBoundFactor) + " x the " +
               std::to_string(objectsAtStart) + " at the island's start)");
    // Finite local poses make every world pose finite. One product per object: 0 x a finite sum is 0,
    // 0 x NaN or infinity is NaN (a sum that overflows is as broken as its parts).
    for (const auto& go : world.objects()) {
        // Inactive objects are not examined, so a broken pose in a pooled object shows only once
        // it is active again.
        if (!go->activeInHierarchy()) continue;
        const eng::Transform* t = go->transform();
        t->SettlePose();
        const eng::Vec3 p = t->localPosition, k = t->localScale;
        const eng::Quat q = t->localRotation;
        const float sum = p.x + p.y + p.z + q.x + q.y + q.z + q.w + k.x + k.y + k.z;
        // A sum of 12.5 gives 0 and moves on; NaN compares unequal to everything, so a bad pose
        // falls through to the report. A build with fast-math could assume NaN away and lose this
        // test.
        if (sum * 0.0f == 0.0f) continue;
        Broken("nothing non-finite: \"" + go->Path() + "\" has a non-finite position, rotation or scale");
        // One broken object is enough for the report, however many there are.
        break;
    }
}

IslandCheck::IslandCheck() : s_(std::make_unique<State>()) {}
// Defined here, where State is complete, because the owning pointer needs the full type to delete
// it.
IslandCheck::~IslandCheck() = default;

// Returns an empty string when every rule holds or there is nothing to check yet, otherwise the
// breaches joined by "; ". The customer rule measures time between calls, so it needs to be called
// regularly.
std::string IslandCheck::Check(eng::World& world) {
    IceIslandLevelManager* level = IceIslandLevelManager::instance.Get();
    const IslandStats* stats = world.FindSystem<IslandStats>();
    // Nothing to hold the world against before the island's start-up has run.
    if (!level || !stats || stats->ledger().islands == 0) return {};
    State& s = *s_;
    if (s.level.Get() != level || s.islands != stats->ledger().islands) s.Begin(world, level, stats->ledger().islands);
    // The breaches belong to one check, while the customers seen so far carry over to the next.
    // All five rules run even after one has failed.
    s.why.clear();
    const IslandStats::Ledger& l = stats->ledger();
    s.Cubes(l);
    s.Notes(l);
    s.Wallet(l);
    s.Customers();
    s.Objects(world);
    return s.why;
}
