/*
 * Tallies what happens on the island as gameplay code reports it through static calls, which do
 * nothing when no world is current. The tallies live in one object held by the current world, in
 * two groups: a ledger that begins afresh with every island start, and figures for the whole run
 * (purchases, customers served, notes credited) that carry on across islands. The queries at the
 * end derive earnings and the longest wait from the run figures.
 */
#include "island/level/IslandStats.h"

#include <algorithm>

#include "engine/Time.h"
#include "island/buildings/Purchasable.h"
#include "island/money/MoneyUiMovement.h"
#include "island/player/CollectibleIce.h"

IslandStats& IslandStats::Of() { return eng::World::Current().GetSystem<IslandStats>(); }

// Unlike Live, which goes through Of, this can give null even while a world is current, so callers
// must test the result.
IslandStats* IslandStats::Find() {
    return eng::World::HasCurrent() ? eng::World::Current().FindSystem<IslandStats>() : nullptr;
}

IslandStats* IslandStats::Live() { return eng::World::HasCurrent() ? &Of() : nullptr; }

void IslandStats::IslandStarted(int wallet) {
    IslandStats* s = Live();
    if (!s) return;
    // Read before the ledger is replaced, since the island count is the one figure that carries
    // over.
    const int islands = s->ledger_.islands + 1;
    s->ledger_ = Ledger{};
    s->ledger_.islands = islands;
    s->ledger_.walletAtStart = wallet;
}

// A thing that is not a Purchasable is recorded under its game object's name as a "building"; null
// records nothing.
void IslandStats::Bought(eng::Component* thing) {
    if (auto* sold = dynamic_cast<Purchasable*>(thing)) return Bought(sold->ID, sold->Kind());
    if (thing) Bought(thing->gameObject()->name, "building");
}

void IslandStats::Bought(std::string what, std::string_view kind) {
    if (IslandStats* s = Live()) s->purchases_.push_back({std::move(what), std::string(kind), eng::Time::time()});
}

void IslandStats::CubeCut() {
    if (IslandStats* s = Live()) s->ledger_.cubesCut++;
}

void IslandStats::CubeRestored() {
    if (IslandStats* s = Live()) s->ledger_.cubesRestored++;
}

void IslandStats::CubeToBuilding(CollectibleIce* cube) {
    if (IslandStats* s = Live()) s->ledger_.cubesInFlight.push_back({cube, eng::Time::time()});
}

void IslandStats::CubeLanded(CollectibleIce* cube) {
    IslandStats* s = Live();
    if (!s || !cube) return;
    auto& flying = s->ledger_.cubesInFlight;
    auto it = std::find_if(flying.begin(), flying.end(), [cube](const InFlight& f) { return f.cube == cube; });
    // Landing twice, or without taking off, would count a cube that was never in flight.
    if (it == flying.end()) return;
    // The cube moves from in flight to delivered in one step, so the sum of the two stays the
    // same.
    flying.erase(it);
    s->ledger_.cubesDelivered++;
}

void IslandStats::NoteDropped() {
    if (IslandStats* s = Live()) s->ledger_.notesDropped++;
}

void IslandStats::NoteRestored() {
    if (IslandStats* s = Live()) s->ledger_.notesRestored++;
}

void IslandStats::NoteCredited() {
    if (IslandStats* s = Live()) {
        s->ledger_.notesCredited++;
        // Kept apart from the ledger's count, which the next island start clears; moneyEarned
        // reads this one.
        s->notesCreditedRun_++;
    }
}

void IslandStats::MoneySpent(int64_t amount) {
    if (IslandStats* s = Live()) s->ledger_.moneySpent += amount;
}

void IslandStats::MoneyGiven(int amount) {
    if (IslandStats* s = Live()) s->ledger_.moneyGiven += amount;
}

void IslandStats::MoneyOverflowed(int64_t amount) {
    if (IslandStats* s = Live(); s && amount != 0) s->ledger_.moneyOverflowed += amount;
}

void IslandStats::Served(int customers) {
    if (IslandStats* s = Live()) s->served_ += customers;
}

void IslandStats::Served(const std::string& building, std::string_view kind, int seats, int customers) {
    IslandStats* s = Live();
    if (!s) return;
    s->served_ += customers;
    // Customers without a building id count in the total but get no row by minute.
    if (building.empty()) return;
    auto it = std::find_if(s->service_.begin(), s->service_.end(), [&](const Service& b) { return b.id == building; });
    if (it == s->service_.end()) it = s->service_.insert(s->service_.end(), Service{building, std::string(kind), {}, {}});
    // At 125 s this gives index 2, so both lists grow to three entries, with zeros for minutes in
    // which nobody was served.
    const auto minute = static_cast<size_t>(std::max(0.0, eng::Time::time()) / 60);
    if (it->servedByMinute.size() <= minute) {
        it->servedByMinute.resize(minute + 1, 0);
        it->seatsByMinute.resize(minute + 1, 0);
    }
    it->servedByMinute[minute] += customers;
    // Customers add up within a minute, while seats keep the highest number seen in it.
    it->seatsByMinute[minute] = std::max(it->seatsByMinute[minute], seats);
}

int64_t IslandStats::moneyEarned() const { return MoneyUiMovement::kNoteValue * notesCreditedRun_; }

// The wait still running at `now` counts too: purchases at 10 s and 50 s with `now` at 70 give
// waits of 10, 40 and 20, so 40. Without purchases the result is `now`. Relies on purchases_ being
// in time order, which appending at the current time gives.
double IslandStats::LongestGapSeconds(double now) const {
    double longest = 0, from = 0;
    for (const Purchase& p : purchases_) {
        longest = std::max(longest, p.seconds - from);
        from = p.seconds;
    }
    return std::max(longest, now - from);
}
