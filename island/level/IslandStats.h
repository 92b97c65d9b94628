// What happened on the island in this run, told by the game code where it happens: purchases, cubes
// cut and delivered, notes dropped and credited, payments, visitors served. The run's report reads
// the figures; IslandCheck holds them against what lies in the world after every frame.
//
// One per world (a world system), so every test's world starts from nothing. The hooks are static
// and do nothing without a world.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"

class CollectibleIce;

class IslandStats : public eng::WorldSystem {
public:
    explicit IslandStats(eng::World&) {}

    // The live world's figures, made on first use.
    static IslandStats& Of();
    // The live world's figures if anything was told yet, else null.
    static IslandStats* Find();

    // ---- hooks ----
    // The island's start-up, once the wallet holds the saved money and before the saved cubes and
    // notes are put back: the bookkeeping of the world's objects starts again from here.
    static void IslandStarted(int wallet);
    // An unlock zone's last payment: `thing` is the mine, igloo, rock or dock it sold.
    static void Bought(eng::Component* thing);
    // An upgrade card or an igloo type paid for.
    static void Bought(std::string what, std::string_view kind);
    static void CubeCut();
    static void CubeRestored();
    // A cube left the stack for a building's structure; it lands there a moment later.
    static void CubeToBuilding(CollectibleIce* cube);
    static void CubeLanded(CollectibleIce* cube);
    static void NoteDropped();
    static void NoteRestored();
    static void NoteCredited();
    // What actually left the wallet (a payment is cut at what it holds).
    static void MoneySpent(int64_t amount);
    // The development key's gift: not earned.
    static void MoneyGiven(int amount);
    // Money that came in while the wallet was full, so it is not in the wallet.
    static void MoneyOverflowed(int64_t amount);
    static void Served(int customers);
    // Visitors a building released: `seats` is how many it holds at once now (its capacity); an
    // empty ID counts the visitors only.
    static void Served(const std::string& building, std::string_view kind, int seats, int customers);

    // ---- the run's figures (since the world started) ----
    struct Purchase {
        std::string what;
        std::string kind;  // "mine", a paid building's kind ("igloo", "rock", "dock"), "upgrade" or "iglooType"
        double seconds = 0;
    };
    const std::vector<Purchase>& purchases() const { return purchases_; }
    // The longest stretch without a purchase: from the run's start or a purchase to the next one,
    // or to `now`.
    double LongestGapSeconds(double now) const;
    int64_t notesCredited() const { return notesCreditedRun_; }
    int64_t moneyEarned() const;
    int64_t customersServed() const { return served_; }
    // Visitors released per building, counted in minutes of play, with its seats at the time.
    struct Service {
        std::string id;
        std::string kind;
        std::vector<int> servedByMinute;
        std::vector<int> seatsByMinute;  // 0 in minutes nothing was released
    };
    const std::vector<Service>& service() const { return service_; }

    // ---- since the island started (reset by IslandStarted) ----
    struct InFlight {
        eng::Ref<CollectibleIce> cube;
        double since = 0;
    };
    struct Ledger {
        int islands = 0;  // IslandStarted calls so far
        int64_t cubesCut = 0;
        int64_t cubesRestored = 0;
        int64_t cubesDelivered = 0;
        // Cubes on their way from the stack onto a structure, oldest first.
        std::vector<InFlight> cubesInFlight;
        int64_t notesDropped = 0;
        int64_t notesRestored = 0;
        int64_t notesCredited = 0;
        int64_t walletAtStart = 0;
        int64_t moneySpent = 0;
        int64_t moneyGiven = 0;
        int64_t moneyOverflowed = 0;
    };
    const Ledger& ledger() const { return ledger_; }

private:
    static IslandStats* Live();
    std::vector<Purchase> purchases_;
    int64_t notesCreditedRun_ = 0;
    int64_t served_ = 0;
    std::vector<Service> service_;
    Ledger ledger_;
};
