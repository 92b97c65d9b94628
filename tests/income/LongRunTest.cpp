// Hours of island life, headless and seeded: tourists keep coming while a scripted player keeps the
// three igloos supplied with ice and collects their notes. Every frame the run's bookkeeping must
// hold; at the end spawning stops and every tourist goes back to the pool.
//
// ICE_LONG_RUN_MINUTES sets the simulated time; sanitizer builds run a shorter stretch by default.
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tests/income/IncomeFixture.h"

using namespace income;
using eng::Vec3;

#if defined(__SANITIZE_ADDRESS__)
#define ICE_LONG_RUN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ICE_LONG_RUN_SANITIZED 1
#endif
#endif

namespace {

#ifdef ICE_LONG_RUN_SANITIZED
constexpr double kDefaultMinutes = 20;
#else
constexpr double kDefaultMinutes = 180;
#endif

double SimulatedMinutes() {
    if (const char* v = std::getenv("ICE_LONG_RUN_MINUTES"); v && *v) {
        char* end = nullptr;
        const double m = std::strtod(v, &end);
        if (end != v && m > 0) return m;
    }
    return kDefaultMinutes;
}

const char* kIglos[] = {"A", "B", "C"};

class LongRun : public Income {
protected:
    // Where the player picks up cubes (a stand-in for a mine depot: one cube every 0.1 s).
    const Vec3 kFetchSpot{0, 0, -14};

    // Looked up once: paths are searched by name, far too slow for every frame of hours.
    struct Site {
        Iglo* iglo;
        IgloAiManager* visitors;
        MoneyDepot* depot;
        Vec3 delivery, depotSpot;
        IceBuilder* structure() const { return iglo->CurrentLevel()->builder.Get(); }
    };
    std::map<std::string, Site> sites;
    const Site& site(const std::string& n) { return sites.at(n); }
    int Owed() const {
        int n = 0;
        for (auto& [k, s] : sites) n += s.depot->NoteCount();
        return n;
    }

    enum class Job { Idle, Fetch, Deliver, Collect };
    Job job = Job::Idle;
    std::string target;
    int fetchTimer = 0;

    void SetUp() override {
        Income::SetUp();
        eng::Random::InitState(424242);
        SceneSetup setup;
        setup.iglos.resize(3);
        setup.iglos[0] = {"A", -10, {2, 3}, {8, 10}, {8, 10}, 3, 40};
        setup.iglos[1] = {"B", 0, {3, 4}, {10, 12}, {10, 12}, 4, 60};
        // A hut for one: whoever is left in the line at the end still gets in.
        setup.iglos[2] = {"C", 10, {1}, {6}, {6}, 1, 80};
        setup.caps = {4, 8, 10};
        setup.minWait = 1;
        setup.maxWait = 3;
        PrepareSave({{"A"}, {"B"}, {"C"}}, 0);
        Start(setup);
        for (const char* n : kIglos) sites[n] = {iglo(n), visitors(n), depot(n), DeliverySpot(n), DepotSpot(n)};
        cube = Go("/Templates/Cube");
    }
    eng::GameObject* cube = nullptr;

    static bool Needs(IceBuilder* b) { return b->NeedIceCube(); }

    // One frame of the scripted player: choose a job when idle, then steer to where it is done.
    void PlayerStep() {
        auto* s = stack();
        const int carried = static_cast<int>(s->collectables.size());
        std::string neediest;
        float lowest = 2;
        for (const char* n : kIglos)
            if (Needs(site(n).structure()) && site(n).structure()->CurrentHealthPercent() < lowest) {
                lowest = site(n).structure()->CurrentHealthPercent();
                neediest = n;
            }
        switch (job) {
            case Job::Deliver:
                if (carried == 0 || !Needs(site(target).structure())) job = Job::Idle;
                break;
            case Job::Fetch:
                if (carried >= s->MaxAmount) job = Job::Idle;
                break;
            case Job::Collect:
                if (site(target).depot->moneys.empty()) job = Job::Idle;
                break;
            case Job::Idle:
                break;
        }
        if (job == Job::Idle) {
            if (!neediest.empty() && carried > 0) {
                job = Job::Deliver;
                target = neediest;
            } else if (!neediest.empty()) {
                job = Job::Fetch;
            } else {
                size_t most = 0;
                for (const char* n : kIglos)
                    if (site(n).depot->moneys.size() > most) {
                        most = site(n).depot->moneys.size();
                        target = n;
                    }
                if (most > 0) job = Job::Collect;
            }
        }
        switch (job) {
            case Job::Deliver: Steer(site(target).delivery); break;
            case Job::Collect: Steer(site(target).depotSpot); break;
            case Job::Fetch:
                if (Steer(kFetchSpot) && ++fetchTimer >= 6) {
                    fetchTimer = 0;
                    eng::GameObject* go = w->Instantiate(*cube, kFetchSpot + Vec3(0, 0, -2), eng::Identity());
                    go->SetActive(true);
                    go->GetComponent<CollectibleIce>()->LerpToPlayer();
                }
                break;
            case Job::Idle: Steer(kFetchSpot); break;
        }
    }

    // ---- the run's bookkeeping ----
    struct Known {
        eng::Ref<CustomerController> c;
        int64_t outSince = -1;  // frame it last came out of the pool, -1 while pooled
    };
    std::vector<Known> known;
    std::map<std::string, int> drops, expectedNotes, releases;
    std::map<std::string, size_t> insideBefore;
    int startCash = 0;

    void Bind() {
        startCash = Cash();
        for (const char* n : kIglos) site(n).depot->onNoteDropped.Add([this, n] { drops[n]++; });
    }

    bool InList(const std::vector<eng::Ref<CustomerController>>& list, const CustomerController* c) const {
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    // Empty when every rule holds, else what broke.
    std::string Violation() {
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
            if (out && k.outSince < 0) k.outSince = frame;
            if (!out) k.outSince = -1;
            const bool spawned = InList(m->spawnedCustomers, c);
            const bool inLine = InList(line->customersInLine, c);
            const bool waiting = InList(m->waitingCustomers, c);
            int buildings = 0;
            for (auto& [n, st] : sites) buildings += st.visitors->IfGivenCustomerContainsInside(c);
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
            if (lined && !inLine && frame - k.outSince > 8) why << "spawned " << frame - k.outSince << " frames ago, not in the line; ";
            if (out && (!eng::IsFinite(c->transform()->position()) || !eng::IsFinite(c->transform()->rotation())))
                why << "a customer at a non-finite pose; ";
        }
        for (const char* n : kIglos) {
            IgloAiManager* v = site(n).visitors;
            const size_t inside = v->customersInIglo.size();
            if (!v->canTakeCustomer && inside == 0) why << n << " refuses visitors with nobody inside; ";
            // A release: the group's places at the igloo's level at that moment.
            if (insideBefore[n] > 0 && inside == 0) {
                releases[n]++;
                expectedNotes[n] += v->maxCustomerCountByLevel[static_cast<size_t>(site(n).iglo->currentLevel)];
            }
            insideBefore[n] = inside;
            if (drops[n] != expectedNotes[n])
                why << n << " dropped " << drops[n] << " notes, the releases owe " << expectedNotes[n] << "; ";
            // Seats: never more taken than visitors, and every visitor lying on a seat of its own.
            std::vector<SitPoint*> full;
            for (auto& s : v->sitPoints)
                if (s->isFull) full.push_back(s.Get());
            if (full.size() > inside) why << n << " has " << full.size() << " seats taken by " << inside << "; ";
            for (auto& r : v->customersInIglo) {
                if (r->currentActionState != E_CustomerActionState::lying) continue;
                auto on = std::find_if(full.begin(), full.end(), [&](SitPoint* s) {
                    return glm::distance(r->transform()->position(), s->transform()->position()) < 0.05f;
                });
                if (on == full.end())
                    why << n << ": a visitor lies where no seat of its own is; ";
                else
                    full.erase(on);
            }
            for (auto& note : site(n).depot->moneys)
                if (!note || !eng::IsFinite(note->transform()->position())) why << n << ": a note is lost or at a non-finite place; ";
        }
        int dropped = 0;
        for (auto& [n, d] : drops) dropped += d;
        if (Cash() != startCash + MoneyUiMovement::kNoteValue * (dropped - Owed()))
            why << "wallet " << Cash() << " is not what the collected notes paid; ";
        if (!eng::IsFinite(PlayerPosition())) why << "the player at a non-finite place; ";
        return why.str();
    }
};

TEST_F(LongRun, HoursOfVisitorsKeepEveryCountStraightAndEndWithEveryTouristInThePool) {
    Bind();
    const int64_t frames = static_cast<int64_t>(SimulatedMinutes() * 60 * 60);
    for (int64_t f = 0; f < frames; f++) {
        // A type change now and then, with or without a group inside.
        if (f == frames / 3) site("A").iglo->SetCurrentLevel(1, true);
        if (f == 2 * frames / 3) site("B").iglo->SetCurrentLevel(1, true);
        PlayerStep();
        w->Frame(kDt);
        if (std::string v = Violation(); !v.empty()) FAIL() << "frame " << eng::Time::frameCount() << ": " << v;
    }
    // Business went on the whole time.
    int released = 0;
    for (auto& [n, r] : releases) {
        EXPECT_GT(r, SimulatedMinutes() / 3) << n << " served a group every few minutes at least";
        released += r;
    }
    EXPECT_GT(Cash() - startCash, 0);

    // Closing time: no more tourists; those on the island finish their visits and go.
    customers()->SetEnabled(false);
    const int64_t closing = 20 * 60 * 60;
    int64_t f = 0;
    for (; f < closing && !customers()->spawnedCustomers.empty(); f++) {
        PlayerStep();
        w->Frame(kDt);
        if (std::string v = Violation(); !v.empty()) FAIL() << "after closing, frame " << eng::Time::frameCount() << ": " << v;
    }
    EXPECT_TRUE(customers()->spawnedCustomers.empty()) << "still out after 20 minutes";
    EXPECT_TRUE(customers()->waitingCustomers.empty());
    EXPECT_TRUE(customers()->FirstLine()->customersInLine.empty());
    eng::GameObject* tourist = Go("/Templates/Tourist");
    EXPECT_EQ(eng::ObjectPool::Get().CountActive(tourist), 0);
    EXPECT_EQ(eng::ObjectPool::Get().CountInactive(tourist), static_cast<int>(known.size()));
    for (Known& k : known) EXPECT_FALSE(k.c->gameObject()->activeSelf());
    RecordProperty("releases", released);
    RecordProperty("customers", static_cast<int>(known.size()));
}

}  // namespace
