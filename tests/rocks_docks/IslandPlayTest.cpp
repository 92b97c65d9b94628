// The island scene as shipped, played the way a person plays it up to its first penguin rock and
// ice dock: key A for money and a walk into every zone on the way until both stand; then both
// carried ice from a mine, visited, melted, refilled and emptied of their notes. A restart from
// the data folder in the middle of a collection finds every building, note and wallet coin.
#include <map>
#include <sstream>

#include "engine/Collider.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/IceDockAiManager.h"
#include "island/customers/NavMeshManager.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "tests/income/IncomeFixture.h"

using eng::Vec3;

namespace {

constexpr float kDt = income::kDt;

std::string PathOf(const eng::GameObject* go) {
    std::string p;
    for (const eng::Transform* t = go->transform(); t; t = t->parent()) p = "/" + t->gameObject()->name + p;
    return p;
}

// Everything a restart must bring back, keyed by object path.
struct Island {
    int cash = 0;
    std::map<std::string, std::string> buildings;  // state, what is left to pay, level
    std::map<std::string, int> notes;              // per money depot: lying plus in flight
    std::map<std::string, int> cubes;              // per mine depot

    bool operator==(const Island&) const = default;
    int Worth() const {
        int w = cash;
        for (auto& [k, n] : notes) w += MoneyUiMovement::kNoteValue * n;
        return w;
    }
    std::string Text() const {
        std::ostringstream o;
        o << "cash " << cash << "\n";
        for (auto& [k, v] : buildings) o << k << ": " << v << "\n";
        for (auto& [k, v] : notes) o << k << " notes " << v << "\n";
        for (auto& [k, v] : cubes) o << k << " cubes " << v << "\n";
        return o.str();
    }
};

class IslandRocksDocksPlay : public income::Income {
protected:
    void SetUp() override {
        Income::SetUp();
        eng::SetAssetsRoot(std::filesystem::path(ICE_SOURCE_DIR) / "assets");
    }
    void Launch() { StartIsland(); }

    PenguinRock* rock() const { return Get<PenguinRock>("/RocksDocks/Rocks/Rock1"); }
    IceDock* dock() const { return Get<IceDock>("/RocksDocks/Docks/Dock1"); }
    IceMineDepot* mineDepot() const { return Get<IceMine>("/Mines/Mine1")->iceDepot.Get(); }
    // Where the player stands to hand a structure cubes: the middle of its delivery zone.
    static Vec3 DeliveryOf(eng::Component* script) {
        auto* zone = script->GetComponent<eng::BoxCollider>();
        return script->transform()->TransformPoint(zone->center);
    }

    Island Look() const {
        Island s;
        s.cash = Cash();
        for (Iglo* i : w->FindObjectsOfType<Iglo>(true))
            s.buildings[PathOf(i->gameObject())] = std::to_string(static_cast<int>(i->currentState)) + " " +
                                                  std::to_string(i->remainingCost) + " level " +
                                                  std::to_string(i->currentLevel);
        for (IceMine* m : w->FindObjectsOfType<IceMine>(true))
            s.buildings[PathOf(m->gameObject())] =
                std::to_string(static_cast<int>(m->currentState)) + " " + std::to_string(m->remainingCost);
        for (PenguinRock* r : w->FindObjectsOfType<PenguinRock>(true))
            s.buildings[PathOf(r->gameObject())] =
                std::to_string(static_cast<int>(r->currentState)) + " " + std::to_string(r->remainingCost);
        for (IceDock* d : w->FindObjectsOfType<IceDock>(true))
            s.buildings[PathOf(d->gameObject())] =
                std::to_string(static_cast<int>(d->currentState)) + " " + std::to_string(d->remainingCost);
        for (MoneyDepot* d : w->FindObjectsOfType<MoneyDepot>(true)) s.notes[PathOf(d->gameObject())] = d->NoteCount();
        for (IceMineDepot* d : w->FindObjectsOfType<IceMineDepot>(true)) s.cubes[PathOf(d->gameObject())] = d->Count();
        return s;
    }

    // Walks into every open sale zone in turn (key A whenever the wallet runs low) until `done`.
    bool BuyUntil(const std::function<bool()>& done, int64_t limit) {
        for (int64_t f = 0; f < limit; f++) {
            if (done()) return true;
            if (Cash() < 2000) pressA = true;
            Unlocker* next = nullptr;
            for (Unlocker* u : w->FindObjectsOfType<Unlocker>())
                if (u->gameObject()->activeInHierarchy() && u->Target() && u->Target()->GetCurrentMoneyAmount() > 0 &&
                    (!next || glm::distance(u->transform()->position(), PlayerPosition()) <
                                  glm::distance(next->transform()->position(), PlayerPosition())))
                    next = u;
            if (next)
                WalkGrid(next->transform()->position());
            else
                input.axes = {0, 0};
            w->Frame(kDt);
            // The game builds the walkable grid once, at start; a bought building's solid colliders
            // come on later, so this walker asks for a fresh grid to path round them.
            if (next && next->Target()->GetCurrentMoneyAmount() <= 0) {
                if (NavMeshManager* nav = NavMeshManager::instance.Get()) nav->RegenerateNavMesh();
                routeTo = Vec3(1e9f);
            }
        }
        return done();
    }
};

TEST_F(IslandRocksDocksPlay, BoughtFilledVisitedMeltedRefilledCollectedAndAllThereAfterARestart) {
    Launch();
    ASSERT_EQ(Cash(), 26);
    ASSERT_TRUE(BuyUntil([&] { return rock()->remainingCost <= 0 && dock()->remainingCost <= 0; }, 30 * 60 * 60))
        << "rock still owes " << rock()->remainingCost << ", dock " << dock()->remainingCost;
    EXPECT_EQ(rock()->currentState, E_BuildingStates::InService);
    EXPECT_EQ(dock()->currentState, E_IceDockStates::InService);
    EXPECT_FALSE(rock()->_unlocker->gameObject()->activeInHierarchy());
    EXPECT_FALSE(dock()->_unlocker->gameObject()->activeInHierarchy());

    // Keep both supplied from the first mine and take their notes, until each has melted under
    // its visitors, been refilled and paid into the wallet.
    IceBuilder* rockIce = rock()->penguinRocksBuilder->builder.Get();
    IceBuilder* dockIce = dock()->iceDockBuildScript->builder.Get();
    struct Progress {
        IceBuilder* ice;
        MoneyDepot* depot;
        Vec3 delivery, depotSpot;
        int releases = 0, refills = 0, collected = 0;  // refills in cubes, collected in notes paid
        size_t insideBefore = 0;
        float lowest = 1;
    };
    Progress sites[2] = {
        {rockIce, rock()->moneyDepotRef.Get(), DeliveryOf(rock()->penguinRocksBuilder.Get()),
         rock()->moneyDepotRef->transform()->position()},
        {dockIce, dock()->moneyDepotRef.Get(), DeliveryOf(dock()->iceDockBuildScript.Get()),
         dock()->moneyDepotRef->transform()->position()}};
    for (auto& s : sites) s.depot->onNotePaid.Add([&s] { s.collected++; });
    auto inside = [&](int k) {
        return k == 0 ? rock()->penguinRockAiManager->customers.size() : dock()->iceDockAiManager->customersInside.size();
    };
    auto done = [&] {
        for (auto& s : sites)
            if (s.releases < 2 || s.refills < 1 || s.collected < 1) return false;
        return true;
    };
    enum class Job { Fetch, Deliver, Collect } job = Job::Fetch;
    int target = 0;
    int64_t f = 0;
    for (const int64_t limit = 30 * 60 * 60; f < limit && !done(); f++) {
        const int carried = static_cast<int>(stack()->collectables.size());
        int needy = -1;
        for (int k = 0; k < 2; k++)
            if (sites[k].ice->NeedIceCube() &&
                (needy < 0 || sites[k].ice->CurrentHealthPercent() < sites[needy].ice->CurrentHealthPercent()))
                needy = k;
        if (job == Job::Deliver && (carried == 0 || !sites[target].ice->NeedIceCube())) job = Job::Fetch;
        if (job == Job::Collect && sites[target].depot->moneys.empty()) job = Job::Fetch;
        if (job == Job::Fetch) {
            if (needy >= 0 && (carried > 0 && (stack()->CheckIfStacksFull() || mineDepot()->Count() == 0))) {
                job = Job::Deliver;
                target = needy;
            } else {
                for (int k = 0; k < 2; k++)
                    if (sites[k].depot->moneys.size() >= 4) {
                        job = Job::Collect;
                        target = k;
                    }
            }
        }
        switch (job) {
            case Job::Fetch: WalkGrid(mineDepot()->transform()->position()); break;
            case Job::Deliver: WalkGrid(sites[target].delivery); break;
            case Job::Collect: WalkGrid(sites[target].depotSpot); break;
        }
        float healthBefore[2];
        for (int k = 0; k < 2; k++) healthBefore[k] = sites[k].ice->CurrentHealthPercent();
        w->Frame(kDt);
        for (int k = 0; k < 2; k++) {
            Progress& s = sites[k];
            const float h = s.ice->CurrentHealthPercent();
            s.lowest = std::min(s.lowest, h);
            // A cube handed to ice its visitors melted.
            if (h > healthBefore[k] + 1e-4f && healthBefore[k] < 0.99f) s.refills++;
            if (s.insideBefore > 0 && inside(k) == 0) s.releases++;
            s.insideBefore = inside(k);
        }
    }
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k == 0 ? "rock" : "dock");
        EXPECT_GE(sites[k].releases, 2);
        EXPECT_LT(sites[k].lowest, 0.99f) << "the visitors melted it";
        EXPECT_GE(sites[k].refills, 1);
        EXPECT_GT(sites[k].collected, 0);
    }
    ASSERT_TRUE(done()) << "after " << f / 60 << " s";

    // Into the dock's pile once more, and quit while its notes fly to the wallet.
    MoneyDepot* depot = sites[1].depot;
    FramesUntil([&] { return depot->moneys.size() >= 4; }, 10 * 60 * 60);
    ASSERT_GE(depot->moneys.size(), 4u);
    int64_t walk = 0;
    for (; walk < 60 * 60 && depot->NotesInFlight() == 0; walk++) {
        WalkGrid(sites[1].depotSpot);
        w->Frame(kDt);
    }
    ASSERT_GT(depot->NotesInFlight(), 0) << "no collection started";
    const Island before = Look();
    ASSERT_GT(before.notes.at(PathOf(depot->gameObject())), 0);
    Launch();
    const Island after = Look();
    EXPECT_EQ(after, before) << "before the restart:\n" << before.Text() << "after:\n" << after.Text();
    EXPECT_EQ(after.Worth(), before.Worth());
    EXPECT_EQ(rock()->currentState, E_BuildingStates::InService);
    EXPECT_EQ(dock()->currentState, E_IceDockStates::InService);
    for (MoneyDepot* d : w->FindObjectsOfType<MoneyDepot>(true))
        EXPECT_EQ(d->NotesInFlight(), 0) << PathOf(d->gameObject()) << ": notes in flight came back to the pile";
}

}  // namespace
