// The island scene as shipped: three igloos with all a visit needs, opening one after another from
// the first mine, and a new player who pays for every purchase after the first mine with visitors'
// notes alone (no key A).
#include <set>

#include "engine/Collider.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/NavMeshManager.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "island/upgrades/UpgradeManagerSelecter.h"
#include "tests/income/IncomeFixture.h"

using namespace income;
using eng::Vec3;

namespace {

// Names handed to Igloo(), both to find which igloos are in service during the run and to check
// all three again after the relaunch. The buying order is set separately, in the second test's
// plan.
const char* kIgloos[] = {"Iglo1", "Iglo2", "Iglo3"};

// Runs tests on the real scene file from the source tree. Launch is left to each test instead of
// SetUp, because the second test launches twice to act out quitting and coming back.
class Island : public Income {
protected:
    void SetUp() override {
        // The base set-up runs first, so the assets root set after it is the one in force when
        // Launch reads the scene.
        Income::SetUp();
        eng::SetAssetsRoot(std::filesystem::path(ICE_SOURCE_DIR) / "assets");
    }
    void Launch() { StartFile("scenes/island.json"); }
    Iglo* Igloo(const char* n) const { return iglo(n); }
    // Where the player stands to hand an igloo cubes: the middle of its shown level's zone.
    static Vec3 DeliveryOf(const Iglo* i) {
        // The collider's center is in the level's own space, hence TransformPoint. The spot
        // belongs to whichever level is current, so callers ask again each frame instead of
        // keeping it. A level without a box collider would crash here; the first test asserts that
        // each has one.
        IgloBuildScript* level = i->CurrentLevel();
        auto* zone = level->GetComponent<eng::BoxCollider>();
        return level->transform()->TransformPoint(zone->center);
    }
    IceMine* Mine(int n) const {
        // Only the first mine sits under /Mines. Later ones sit under their own reveal object, so
        // Mine(2) looks up /Reveal2/Mine2.
        return n == 1 ? Get<IceMine>("/Mines/Mine1") : Get<IceMine>("/Reveal" + std::to_string(n) + "/Mine" + std::to_string(n));
    }
};

TEST_F(Island, ThreeIgloosEachHaveWhatAVisitNeeds) {
    Launch();
    auto* level = IceIslandLevelManager::instance.Get();
    ASSERT_TRUE(level && level->igloM);
    auto* registry = level->igloM.Get();
    ASSERT_GE(registry->allIglos.size(), 3u);
    CustomerManager* m = customers();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->spawnPoints.empty());
    EXPECT_TRUE(m->FirstLine());
    EXPECT_TRUE(m->leavingPoint);
    EXPECT_FALSE(m->spawnableCustomers.empty());
    // Starts at 0, so an empty cap list makes any level that admits visitors fail the comparison
    // below.
    int largestCap = 0;
    for (int c : m->customerSpawnCountPerBuildingAvailable) largestCap = std::max(largestCap, c);
    std::set<std::string> ids;
    for (auto& r : registry->allIglos) {
        Iglo* i = r.Get();
        SCOPED_TRACE(i->ID);
        // insert reports false in second when the ID is already in the set, so a duplicate fails
        // at the later igloo.
        EXPECT_TRUE(ids.insert(i->ID).second) << "IDs are unique";
        ASSERT_TRUE(i->moneyDepotRef);
        EXPECT_GT(i->moneyDepotRef->rows, 0);
        EXPECT_GT(i->moneyDepotRef->columns, 0);
        EXPECT_TRUE(i->moneyDepotRef->moneyToSpawn);
        ASSERT_TRUE(i->igloAiManager);
        EXPECT_TRUE(i->_upgradeManagerSelecter);
        EXPECT_TRUE(i->_unlocker);
        EXPECT_TRUE(i->buildingAdder);
        EXPECT_EQ(i->igloTypes.size(), i->iglos.size());
        EXPECT_GE(i->iglos.size(), 2u);
        IgloAiManager* v = i->igloAiManager.Get();
        // An assert, because the loop below indexes this list with the level number.
        ASSERT_EQ(v->maxCustomerCountByLevel.size(), i->iglos.size());
        for (size_t k = 0; k < i->iglos.size(); k++) {
            IgloBuildScript* lv = i->iglos[k].Get();
            auto* zone = lv->GetComponent<eng::BoxCollider>();
            ASSERT_TRUE(zone && zone->isTrigger) << "level " << k << " has its delivery zone";
            EXPECT_GT(lv->neededIce, 0);
            EXPECT_GT(lv->totalMeltTime, 0);
            // A level may admit no more visitors than there are seats, nor more than the highest
            // cap lets onto the island, or its places could never all be filled.
            EXPECT_LE(v->maxCustomerCountByLevel[k], static_cast<int>(v->sitPoints.size()));
            EXPECT_LE(v->maxCustomerCountByLevel[k], largestCap);
        }
        EXPECT_FALSE(v->waypoints.empty());
        EXPECT_FALSE(v->Enter.empty());
        EXPECT_FALSE(v->Exit.empty());
        EXPECT_FALSE(v->leaveWaypoints.empty());
        // Nothing of an unbought igloo shows, not even its sale zone before the way opens.
        EXPECT_EQ(i->currentState, E_IgloStates::UnBuildable);
        EXPECT_FALSE(i->igloMesh->activeInHierarchy());
        EXPECT_FALSE(i->_unlocker->gameObject()->activeInHierarchy());
    }
}

TEST_F(Island, ANewPlayerPaysForEveryPurchaseAfterTheFirstMineWithVisitorsNotes) {
    Launch();
    ASSERT_EQ(Cash(), 26);
    // In the order the island opens: each zone shows once the one before is bought.
    struct Purchase {
        // The cost and the zone are callables, so each use reads the scene's present state; only
        // the name is fixed when the plan is built.
        std::string name;
        std::function<int()> remaining;
        std::function<eng::GameObject*()> zone;
    };
    auto igloo = [&](const char* n) {
        return Purchase{n, [this, n] { return Igloo(n)->remainingCost; },
                        [this, n] { return Igloo(n)->_unlocker->gameObject(); }};
    };
    auto mine = [&](int k) {
        return Purchase{"mine " + std::to_string(k), [this, k] { return Mine(k)->remainingCost; },
                        [this, k] { return Mine(k)->_unlocker->gameObject(); }};
    };
    std::vector<Purchase> plan = {mine(1), igloo("Iglo1"), igloo("Iglo2"), mine(2), igloo("Iglo3")};
    IceMineDepot* cubes = Mine(1)->iceDepot.Get();
    int earned = 0;
    int lastCash = Cash();
    std::map<std::string, double> boughtAt;
    size_t next = 0;
    // A job lasts over many frames until its own end condition holds, which keeps the player from
    // turning back and forth. Only Deliver and Collect read target, and both set it when they
    // start.
    enum class Job { Idle, Buy, Fetch, Deliver, Collect } job = Job::Idle;
    Iglo* target = nullptr;
    // 162000 frames, 45 minutes at 60 frames a second. A player who gets stuck ends the loop here
    // and fails the assert after it.
    const int64_t limit = 45 * 60 * 60;
    for (int64_t f = 0; f < limit && next < plan.size(); f++) {
        Purchase& p = plan[next];
        eng::GameObject* zone = p.zone();
        std::vector<Iglo*> open;
        for (const char* n : kIgloos)
            if (Igloo(n)->currentState == E_IgloStates::InService) open.push_back(Igloo(n));
        const int carried = static_cast<int>(stack()->collectables.size());
        // Picks the igloo with the lowest health among those that accept a cube. The comparison is
        // strict, so on a tie the one earlier in kIgloos keeps the place.
        Iglo* needy = nullptr;
        for (Iglo* i : open)
            if (i->CurrentLevel()->builder->NeedIceCube() &&
                (!needy || i->CurrentLevel()->currentHealth() < needy->CurrentLevel()->currentHealth()))
                needy = i;
        if (job == Job::Deliver && (carried == 0 || !target->CurrentLevel()->builder->NeedIceCube())) job = Job::Idle;
        // An empty depot ends fetching only when something is carried. With empty hands the player
        // stays and waits for the mine.
        if (job == Job::Fetch && (stack()->CheckIfStacksFull() || (cubes->Count() == 0 && carried > 0))) job = Job::Idle;
        if (job == Job::Collect && target->moneyDepotRef->moneys.empty()) job = Job::Idle;
        if (job == Job::Buy && p.remaining() <= 0) job = Job::Idle;
        if (job == Job::Idle) {
            // Buying starts only when the whole remaining price is in hand and the zone is
            // showing. The first mine passes at once, with 26 against a price of 20, which leaves
            // 6.
            if (zone->activeInHierarchy() && Cash() >= p.remaining()) {
                job = Job::Buy;
            } else if (needy && carried > 0) {
                job = Job::Deliver;
                target = needy;
            } else if (needy || carried == 0) {
                job = Job::Fetch;
            }
            // Notes may replace an idle moment at any pile size, but a fetch only from 6 notes up.
            // Buying and delivering are never interrupted. Once Collect is set the condition fails
            // for the remaining igloos, so the first match wins.
            for (Iglo* i : open)
                if (job == Job::Idle || (job == Job::Fetch && i->moneyDepotRef->moneys.size() >= 6))
                    if (!i->moneyDepotRef->moneys.empty()) {
                        job = Job::Collect;
                        target = i;
                    }
        }
        switch (job) {
            case Job::Buy: WalkGrid(zone->transform()->position()); break;
            case Job::Deliver: WalkGrid(DeliveryOf(target)); break;
            case Job::Collect: WalkGrid(target->moneyDepotRef->transform()->position()); break;
            case Job::Fetch:
            case Job::Idle: WalkGrid(cubes->transform()->position()); break;
        }
        w->Frame(kDt);
        // Only rises count as earnings; falls are payments into a zone. The final balance is
        // rebuilt from this sum.
        if (Cash() > lastCash) earned += Cash() - lastCash;
        lastCash = Cash();
        if (p.remaining() <= 0) {
            boughtAt[p.name] = eng::Time::time();
            job = Job::Idle;
            next++;
        }
    }
    for (auto& [name, t] : boughtAt) RecordProperty(name + " bought at", static_cast<int>(t));
    ASSERT_EQ(next, plan.size()) << "stuck before " << plan[std::min(next, plan.size() - 1)].name << " with " << Cash();
    // 26 to start; everything after paid by notes, 6 each.
    const int prices = 20 + Igloo("Iglo1")->igloOpenCost + Igloo("Iglo2")->igloOpenCost + Mine(2)->cost +
                       Igloo("Iglo3")->igloOpenCost;
    EXPECT_GE(26 + earned, prices);
    EXPECT_EQ(earned % MoneyUiMovement::kNoteValue, 0);
    // Exact equality shows that no note was lost or counted twice and no purchase took more than
    // its price.
    EXPECT_EQ(Cash(), 26 + earned - prices);
    // And the island remembers it all.
    const int cash = Cash();
    // Both amounts are read before the relaunch, which replaces the scene they come from.
    const int owed = NotesOwed();
    Launch();
    EXPECT_EQ(Cash(), cash);
    EXPECT_EQ(NotesOwed(), owed);
    for (const char* n : kIgloos) EXPECT_EQ(Igloo(n)->currentState, E_IgloStates::InService) << n;
}

}  // namespace
