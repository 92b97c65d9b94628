// The island as shipped, played by a scripted player who walks the walkable grid: it buys every zone
// that shows (pressing key A when the wallet is short, unless told not to), fetches cubes from the
// mines for whatever structure needs ice, delivers them and collects the notes. Every frame can be
// held against IslandCheck.
#pragma once
#include <limits>

#include "engine/Collider.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/NavMeshManager.h"
#include "island/level/IslandCheck.h"
#include "island/level/IslandStats.h"
#include "island/production/IceMineDepot.h"
#include "tests/income/IncomeFixture.h"

namespace check {

using eng::Vec3;
using income::kDt;

class IslandPlay : public income::Income {
public:
    // Open to the tables of cases that make faults.
    using Income::player;
    using Income::stack;
    using Income::w;
    using Income::wallet;

    void SetUp() override {
        Income::SetUp();
        eng::SetAssetsRoot(std::filesystem::path(ICE_SOURCE_DIR) / "assets");
    }

    // Starts (or restarts, on the same data folder) the island and the player.
    void Launch() {
        StartIsland();
        zones = w->FindObjectsOfType<Unlocker>(true);
        mines = w->FindObjectsOfType<IceMineDepot>(true);
        notes = w->FindObjectsOfType<MoneyDepot>(true);
        iglooLevels = w->FindObjectsOfType<IgloBuildScript>(true);
        rocks = w->FindObjectsOfType<PenguinRocksBuilder>(true);
        docks = w->FindObjectsOfType<IceDockBuildScript>(true);
        job = Job::Idle;
    }

    // ---- what the player does ----
    bool useKeyA = true;

    enum class Job { Idle, Buy, Fetch, Deliver, Collect };
    Job job = Job::Idle;
    eng::Component* target = nullptr;  // the zone, depot or structure of the job
    Vec3 spot{0};

    std::vector<Unlocker*> zones;
    std::vector<IceMineDepot*> mines;
    std::vector<MoneyDepot*> notes;
    std::vector<IgloBuildScript*> iglooLevels;
    std::vector<PenguinRocksBuilder*> rocks;
    std::vector<IceDockBuildScript*> docks;

    static Vec3 Middle(const eng::Component* c) {
        const auto* zone = c->GetComponent<eng::Collider>();
        const eng::Vec2 p = zone ? zone->WorldFootprint().center
                                 : eng::Vec2(c->transform()->position().x, c->transform()->position().z);
        return {p.x, 0, p.y};
    }
    static bool Shown(const eng::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

    // The structure that needs ice most, with its delivery zone; null when none does.
    eng::Component* Neediest(Vec3& at) const {
        eng::Component* best = nullptr;
        float lowest = 2;
        auto consider = [&](eng::Component* c, IceBuilder* b, bool takes) {
            if (!Shown(c) || !b || !takes || !b->NeedIceCube() || b->CurrentHealthPercent() >= lowest) return;
            lowest = b->CurrentHealthPercent();
            best = c;
            at = Middle(c);
        };
        for (IgloBuildScript* l : iglooLevels) {
            Iglo* i = l->ParentIglo.Get();
            consider(l, l->builder.Get(), i && i->CurrentLevel() == l && i->CanIgloTakeCubesFromDepot());
        }
        for (PenguinRocksBuilder* r : rocks)
            consider(r, r->builder.Get(), r->parentPenguinRock && r->parentPenguinRock->CanTakeCubesFromDepot());
        for (IceDockBuildScript* d : docks)
            consider(d, d->builder.Get(), d->parentIceDock && d->parentIceDock->CanTakeCubesFromDepot());
        return best;
    }

    static bool StillNeeds(eng::Component* c) {
        IceBuilder* b = nullptr;
        if (auto* l = dynamic_cast<IgloBuildScript*>(c)) b = l->builder.Get();
        if (auto* r = dynamic_cast<PenguinRocksBuilder*>(c)) b = r->builder.Get();
        if (auto* d = dynamic_cast<IceDockBuildScript*>(c)) b = d->builder.Get();
        return Shown(c) && b && b->NeedIceCube();
    }

    // One frame of the player, before the frame runs.
    void PlayerStep() {
        StackManager* s = stack();
        const int carried = static_cast<int>(s->collectables.size());
        switch (job) {
            case Job::Buy: {
                auto* z = static_cast<Unlocker*>(target);
                if (!Shown(z) || !z->Target() || z->Target()->GetCurrentMoneyAmount() <= 0) job = Job::Idle;
                break;
            }
            case Job::Deliver:
                if (carried == 0 || !StillNeeds(target)) job = Job::Idle;
                break;
            case Job::Fetch:
                if (s->CheckIfStacksFull() || static_cast<IceMineDepot*>(target)->Count() == 0) job = Job::Idle;
                break;
            case Job::Collect:
                if (static_cast<MoneyDepot*>(target)->moneys.empty()) job = Job::Idle;
                break;
            case Job::Idle: break;
        }
        if (job == Job::Idle) Choose(carried);
        if (job == Job::Idle && !mines.empty()) spot = Middle(mines.front());
        if (job == Job::Buy) {
            const int owed = static_cast<Unlocker*>(target)->Target()->GetCurrentMoneyAmount();
            // Pressed on alternate frames: a key held down is not pressed again.
            if (Cash() < owed && useKeyA && eng::Time::frameCount() % 2 == 0) pressA = true;
        }
        Go(spot);
    }

    void Choose(int carried) {
        // The cheapest zone on show, paid for as soon as the wallet allows.
        Unlocker* cheapest = nullptr;
        int price = std::numeric_limits<int>::max();
        for (Unlocker* z : zones)
            if (Shown(z) && z->Target() && z->Target()->GetCurrentMoneyAmount() > 0 &&
                z->Target()->GetCurrentMoneyAmount() < price) {
                price = z->Target()->GetCurrentMoneyAmount();
                cheapest = z;
            }
        if (cheapest && (useKeyA || Cash() >= price)) {
            job = Job::Buy;
            target = cheapest;
            spot = Middle(cheapest);
            return;
        }
        Vec3 at;
        if (eng::Component* needy = Neediest(at)) {
            if (carried > 0) {
                job = Job::Deliver;
                target = needy;
                spot = at;
                return;
            }
            for (IceMineDepot* d : mines)
                if (Shown(d) && d->Count() > 0) {
                    job = Job::Fetch;
                    target = d;
                    spot = Middle(d);
                    return;
                }
        }
        for (MoneyDepot* d : notes)
            if (Shown(d) && !d->moneys.empty()) {
                job = Job::Collect;
                target = d;
                spot = Middle(d);
                return;
            }
    }

    // ---- walking by the grid, and round what the grid does not know ----
    float closest = 1e9f;   // nearest the player came to the route's next point
    int sinceCloser = 0;    // frames since it came nearer
    int sidestep = 0;       // frames left of a step aside
    int sidesteps = 0;
    bool Go(Vec3 to) {
        if (PlanRoute(to)) {
            closest = 1e9f;
            sinceCloser = 0;
        }
        if (sidestep > 0) {
            sidestep--;
            Vec3 d = route.front() - PlayerPosition();
            d.y = 0;
            const float len = std::max(1e-3f, glm::length(d));
            const float side = sidesteps % 2 ? 1.0f : -1.0f;
            input.axes = eng::Vec2(-d.z, d.x) / len * side;
            return false;
        }
        while (route.size() > 1 && Steer(route.front(), 0.6f)) route.erase(route.begin());
        const bool there = Steer(route.front(), 0.3f);
        const float left = glm::distance(PlayerPosition(), route.front());
        if (there || left < closest - 0.2f) {
            closest = there ? 1e9f : left;
            sinceCloser = 0;
        } else if (++sinceCloser > 60) {
            // Held up by something solid: a second to one side, alternately left and right.
            sidestep = 60 + 30 * (sidesteps % 3);
            sidesteps++;
            sinceCloser = 0;
            closest = 1e9f;
        }
        return there;
    }

    // ---- frames held against the check ----
    IslandCheck check;
    // Plays `seconds`; the first broken rule with its frame, else "".
    std::string Play(double seconds, bool player = true) {
        const int64_t frames = static_cast<int64_t>(seconds * 60 + 0.5);
        if (!player) input.axes = {0, 0};
        for (int64_t f = 0; f < frames; f++) {
            if (player) PlayerStep();
            w->Frame(kDt);
            if (std::string why = check.Check(*w); !why.empty())
                return "frame " + std::to_string(eng::Time::frameCount()) + ": " + why;
        }
        return {};
    }
    // Plays until `done`, each frame checked; the broken rule (or that `done` never came), else "".
    std::string PlayUntil(const std::function<bool()>& done, double limitSeconds) {
        const int64_t frames = static_cast<int64_t>(limitSeconds * 60);
        for (int64_t f = 0; f < frames && !done(); f++) {
            PlayerStep();
            w->Frame(kDt);
            if (std::string why = check.Check(*w); !why.empty())
                return "frame " + std::to_string(eng::Time::frameCount()) + ": " + why;
        }
        return done() ? "" : "not reached in " + std::to_string(limitSeconds) + " s";
    }
    static const IslandStats& Stats() { return IslandStats::Of(); }
};

}  // namespace check
