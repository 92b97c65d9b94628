/*
 * Takes a snapshot of the island, then picks from it the one place the player should go next.
 * Gather fills the snapshot from component lists it searches for only now and then; Reached
 * compares it with the totals taken when a step began; ChainGoal and FreeGoal choose among its
 * zones, pads and depots. Gathered entries carry their component, and Where looks the position up
 * when a choice needs it. The goal is empty when nothing fits.
 */
#include "island/guide/GuideGoals.h"

#include <algorithm>
#include <limits>

#include "engine/Collider.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/Unlocker.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerController.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"

namespace guide {

namespace {

// Indexed by the Step value, so the order must follow the enum and kChainSteps must be the index
// of "done". The guide saves these names as progress: a renamed step would count as not yet
// reached.
constexpr const char* kNames[] = {"first-mine", "first-cubes", "first-igloo", "first-ice", "first-notes", "done"};

// Where a trigger zone's middle is in the world.
eng::Vec3 ZoneMiddle(const eng::Component& c) {
    if (auto* box = c.GetComponent<eng::BoxCollider>()) return c.transform()->TransformPoint(box->center);
    return c.transform()->position();
}

template <class Script, class Owner>
void AddPads(const std::vector<eng::Ref<Script>>& scripts, Owner* (*owner)(Script&), std::vector<IslandView::Pad>& out) {
    for (const eng::Ref<Script>& ref : scripts) {
        Script* s = ref.Get();
        if (!s || !s->gameObject()->activeInHierarchy()) continue;
        IceBuilder* b = s->builder.Get();
        Owner* o = owner(*s);
        // Money still owed means the building is not bought yet, and its pad is no place to bring
        // ice.
        if (!b || !o || o->GetCurrentMoneyAmount() > 0) continue;
        out.push_back({s->gameObject(), eng::Vec3(0), b->CurrentHealthPercent(), b->_melting,
                       std::is_same_v<Script, IgloBuildScript>, s});
    }
}

// Every component of the type, shown or not, in the world's order.
template <class T> void Find(const eng::World& world, std::vector<eng::Ref<T>>& out) {
    out.clear();
    for (T* c : world.FindObjectsOfType<T>(true)) out.emplace_back(c);
}

// Each one a search with the shown ones only would give, from the cached list.
template <class T, class Fn> void ForShown(const std::vector<eng::Ref<T>>& refs, bool includeHidden, Fn fn) {
    for (const eng::Ref<T>& r : refs)
        if (T* c = r.Get(); c && !c->gameObject()->IsDestroyPending() && (includeHidden || c->gameObject()->activeInHierarchy()))
            fn(*c);
}

float Distance(eng::Vec3 a, eng::Vec3 b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

// `better` must be strict: on a tie the earlier item stays. The result points into `items` and is
// null for an empty list.
template <class T, class Better> const T* Best(const std::vector<T>& items, Better better) {
    const T* best = nullptr;
    for (const T& i : items)
        if (!best || better(i, *best)) best = &i;
    return best;
}

Goal At(std::string name, eng::GameObject* object, eng::Vec3 p) { return Goal{std::move(name), p, object}; }

// The cheapest open zone that passes `keep`, the nearer one of two alike.
const IslandView::Zone* CheapestZone(const IslandView& v, bool (*keep)(const IslandView::Zone&, const IslandView&)) {
    const IslandView::Zone* best = nullptr;
    for (const auto& z : v.zones) {
        if (!keep(z, v)) continue;
        // Price decides before distance: 20 left to pay at 9 m beats 30 at 2 m.
        if (!best || z.remaining < best->remaining ||
            (z.remaining == best->remaining && Distance(Where(z), v.player) < Distance(Where(*best), v.player)))
            best = &z;
    }
    return best;
}

// A bought mine's depot to take cubes from: one holding cubes, nearest; else the nearest.
std::optional<Goal> CubeSource(const IslandView& v, const std::string& name) {
    const auto* d = Best(v.cubeDepots, [&](const IslandView::Depot& a, const IslandView::Depot& b) {
        // Only whether a depot holds cubes counts, not how many: 1 cube at 3 m beats 40 at 10 m,
        // and both beat an empty one at 1 m.
        if ((a.count > 0) != (b.count > 0)) return a.count > 0;
        return Distance(Where(a), v.player) < Distance(Where(b), v.player);
    });
    if (!d) return std::nullopt;
    return At(name, d->depot.Get(), Where(*d));
}

// Gives the lowest health under kNeedsIceBelow, or null when no pad qualifies. Among equals the
// first stays, so Gather's order of igloos, docks and rocks breaks the tie.
const IslandView::Pad* NeediestPad(const IslandView& v, bool iglooOnly) {
    const IslandView::Pad* best = nullptr;
    for (const auto& p : v.pads) {
        if ((iglooOnly && !p.igloo) || p.melting || p.health >= kNeedsIceBelow) continue;
        if (!best || p.health < best->health) best = &p;
    }
    return best;
}

}  // namespace

const char* StepName(Step s) { return kNames[std::clamp(static_cast<int>(s), 0, kChainSteps)]; }

std::optional<Step> StepFromName(const std::string& name) {
    for (int i = 0; i <= kChainSteps; i++)
        if (name == kNames[i]) return static_cast<Step>(i);
    return std::nullopt;
}

IslandView IslandView::Gather(eng::World& world) {
    Sources fresh;
    return Gather(world, fresh);
}

IslandView IslandView::Gather(eng::World& world, Sources& src) {
    IslandView v;
    Gather(world, src, v);
    return v;
}

void IslandView::Gather(eng::World& world, Sources& src, IslandView& v) {
    // Counts calls, not time: with kLooksPerSearch at 3, looksLeft is set to 2, the next two calls
    // reuse the lists and the third searches again. Something created in between is noticed only
    // then.
    if (src.looksLeft-- <= 0) {
        src.unlockers.clear();
        for (Unlocker* u : world.FindObjectsOfType<Unlocker>(true)) src.unlockers.push_back({u});
        Find(world, src.mines);
        Find(world, src.igloos);
        Find(world, src.iglooPads);
        Find(world, src.dockPads);
        Find(world, src.rockPads);
        Find(world, src.noteDepots);
        src.looksLeft = kLooksPerSearch - 1;
    }
    // The caller may pass the same view each frame, so what the last look left is reset here. A
    // missing player, wallet or stack then reads as zero.
    v.zones.clear();
    v.pads.clear();
    v.cubeDepots.clear();
    v.noteDepots.clear();
    v.minesBought = v.iglooBought = 0;
    v.player = eng::Vec3(0);
    v.wallet = v.carried = 0;
    v.cubesDelivered = v.notesCredited = 0;
    if (PlayerController* pc = PlayerController::instance.Get()) v.player = pc->transform()->position();
    if (MoneyManager* m = MoneyManager::instance.Get()) v.wallet = m->money;
    if (StackManager* s = StackManager::instance.Get()) v.carried = static_cast<int>(s->collectables.size());
    if (const IslandStats* stats = IslandStats::Find()) {
        v.cubesDelivered = stats->ledger().cubesDelivered;
        v.notesCredited = stats->ledger().notesCredited;
    }
    for (Sources::Sold& sold : src.unlockers) {
        Unlocker* u = sold.unlocker.Get();
        if (!u || u->gameObject()->IsDestroyPending() || !u->gameObject()->activeInHierarchy()) continue;
        IUnlocker* thing = u->Target();
        if (!thing || thing->GetCurrentMoneyAmount() <= 0) continue;
        // The casts run once per entry and their answers are kept until the next search rebuilds
        // it, while the price is read afresh on each call.
        if (!sold.known) {
            sold.known = true;
            sold.mine = dynamic_cast<IceMine*>(thing) != nullptr;
            sold.igloo = dynamic_cast<Iglo*>(thing) != nullptr;
        }
        v.zones.push_back({u->gameObject(), eng::Vec3(0), thing->GetCurrentMoneyAmount(), sold.mine, sold.igloo, u});
    }
    // Hidden mines count as bought too, but only a shown depot can be a source of cubes.
    ForShown(src.mines, true, [&](IceMine& m) {
        if (m.remainingCost > 0) return;
        v.minesBought++;
        if (IceMineDepot* d = m.iceDepot.Get(); d && d->gameObject()->activeInHierarchy())
            v.cubeDepots.push_back({d->gameObject(), eng::Vec3(0), d->Count(), d});
    });
    ForShown(src.igloos, true, [&](Iglo& i) {
        if (i.remainingCost <= 0) v.iglooBought++;
    });
    AddPads<IgloBuildScript, Iglo>(src.iglooPads, [](IgloBuildScript& s) { return s.ParentIglo.Get(); }, v.pads);
    AddPads<IceDockBuildScript, IceDock>(src.dockPads, [](IceDockBuildScript& s) { return s.parentIceDock.Get(); }, v.pads);
    AddPads<PenguinRocksBuilder, PenguinRock>(src.rockPads, [](PenguinRocksBuilder& s) { return s.parentPenguinRock.Get(); }, v.pads);
    ForShown(src.noteDepots, false, [&](MoneyDepot& d) {
        v.noteDepots.push_back({d.gameObject(), eng::Vec3(0), d.NoteCount(), &d});
    });
}

IslandView IslandView::Totals() const {
    IslandView t;
    t.minesBought = minesBought;
    t.iglooBought = iglooBought;
    t.wallet = wallet;
    t.carried = carried;
    t.player = player;
    t.cubesDelivered = cubesDelivered;
    t.notesCredited = notesCredited;
    return t;
}

eng::Vec3 Where(const IslandView::Zone& z) { return z.place ? ZoneMiddle(*z.place) : z.position; }
eng::Vec3 Where(const IslandView::Pad& p) { return p.place ? ZoneMiddle(*p.place) : p.position; }
eng::Vec3 Where(const IslandView::Depot& d) { return d.place ? d.place->transform()->position() : d.position; }

// Owning a mine or igloo counts whenever it was bought, but deliveries and notes must grow within
// the step: starting at 12 cubes delivered, FirstIce needs 13. Done is reported as reached, so a
// loop over the steps has to stop there itself.
bool Reached(Step s, const IslandView& now, const IslandView& atStart) {
    switch (s) {
        case Step::FirstMine: return now.minesBought > 0;
        // A delivery counts as well, for cubes picked up and handed over between two looks.
        case Step::FirstCubes: return now.carried > 0 || now.cubesDelivered > atStart.cubesDelivered;
        case Step::FirstIgloo: return now.iglooBought > 0;
        case Step::FirstIce: return now.cubesDelivered > atStart.cubesDelivered;
        case Step::FirstNotes: return now.notesCredited > atStart.notesCredited;
        case Step::Done: return true;
    }
    return true;
}

std::optional<Goal> ChainGoal(Step s, const IslandView& v) {
    const std::string name = StepName(s);
    switch (s) {
        case Step::FirstMine:
            if (auto* z = CheapestZone(v, [](const IslandView::Zone& z, const IslandView&) { return z.mine; }))
                return At(name, z->zone.Get(), Where(*z));
            return std::nullopt;
        case Step::FirstCubes: return CubeSource(v, name);
        case Step::FirstIgloo:
            if (auto* z = CheapestZone(v, [](const IslandView::Zone& z, const IslandView&) { return z.igloo; }))
                return At(name, z->zone.Get(), Where(*z));
            return std::nullopt;
        case Step::FirstIce: {
            if (v.carried == 0) return CubeSource(v, name);
            const IslandView::Pad* p = NeediestPad(v, true);
            // No igloo pad is in need, so take the one with the lowest health anyway: dock 0.1,
            // igloo 0.9 and igloo 0.7 give the 0.7. Without igloo pads a dock or rock comes out,
            // which the check below turns away.
            if (!p)
                p = Best(v.pads, [](const IslandView::Pad& a, const IslandView::Pad& b) {
                    return a.igloo && (!b.igloo || a.health < b.health);
                });
            if (!p || !p->igloo) return std::nullopt;
            return At(name, p->owner.Get(), Where(*p));
        }
        case Step::FirstNotes: {
            // The fullest depot wins and distance only settles ties. Unlike in FreeGoal an empty
            // one will do, so the player can be led there before the first notes lie in it.
            const auto* d = Best(v.noteDepots, [&](const IslandView::Depot& a, const IslandView::Depot& b) {
                if (a.count != b.count) return a.count > b.count;
                return Distance(Where(a), v.player) < Distance(Where(b), v.player);
            });
            if (!d) return std::nullopt;
            return At(name, d->depot.Get(), Where(*d));
        }
        case Step::Done: return FreeGoal(v);
    }
    return std::nullopt;
}

// The order is the priority: ice in hand to a needy pad, a zone the wallet can pay off, cubes for
// a needy pad, then notes to collect. With 50 in the wallet, zones at 60, 50 and 40 give the 40.
std::optional<Goal> FreeGoal(const IslandView& v) {
    const IslandView::Pad* needs = NeediestPad(v, false);
    if (needs && v.carried > 0) return At("needs-ice", needs->owner.Get(), Where(*needs));
    if (auto* z = CheapestZone(v, [](const IslandView::Zone& z, const IslandView& v) { return z.remaining <= v.wallet; }))
        return At("zone", z->zone.Get(), Where(*z));
    // Reached only with empty hands, since carrying cubes would have returned above. Without a
    // cube depot the pad itself is shown.
    if (needs) {
        if (auto g = CubeSource(v, "cubes")) return g;
        return At("needs-ice", needs->owner.Get(), Where(*needs));
    }
    const auto* d = Best(v.noteDepots, [](const IslandView::Depot& a, const IslandView::Depot& b) { return a.count > b.count; });
    if (d && d->count > 0) return At("notes", d->depot.Get(), Where(*d));
    return std::nullopt;
}

}  // namespace guide
