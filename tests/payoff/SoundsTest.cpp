// Every effect the island defines is heard where it belongs, once per event, and the bed plays under
// them.
#include <gtest/gtest.h>

#include "engine/Sound.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyManager.h"
#include "island/upgrades/UpgradeCardIndividual.h"
#include "tests/payoff/PayoffFixture.h"

using namespace payofftest;

class IslandSounds : public ShippedIsland {};

TEST_F(IslandSounds, EachEventOfPlayIsHeardOnceAndTheBedPlaysUnderThem) {
    Launch();
    Run(1);
    EXPECT_EQ(sounds->ambient, "wind_sea");
    EXPECT_GT(sounds->ambientVolume, 0.0f);
    EXPECT_LT(sounds->ambientVolume, 0.5f) << "a quiet bed";
    Run(420);
    const IslandStats& stats = IslandStats::Of();
    const auto& ledger = stats.ledger();
    // One sound per event, counted by the island's own books.
    EXPECT_EQ(sounds->Count("cube_building"), static_cast<size_t>(ledger.cubesDelivered));
    EXPECT_EQ(sounds->Count("note_drop"), static_cast<size_t>(ledger.notesDropped));
    EXPECT_EQ(sounds->Count("note_pay"), static_cast<size_t>(ledger.notesCredited));
    size_t zones = 0, cards = 0;
    for (const auto& p : stats.purchases()) (p.kind == "upgrade" || p.kind == "iglooType" ? cards : zones)++;
    EXPECT_EQ(sounds->Count("zone_paid"), zones);
    EXPECT_EQ(sounds->Count("card_bought"), cards);
    EXPECT_GT(sounds->Count("cube_stack"), 0u);
    for (const char* played : {"cube_building", "note_drop", "note_pay", "zone_paid", "card_bought"})
        EXPECT_GT(sounds->Count(played), 0u) << played << " never heard in seven minutes of play";

    // A card tapped with too little in the wallet says no.
    autoplay = false;
    MoneyManager::instance->DecreaseMoney(MoneyManager::instance->money);
    UpgradeCardIndividual* card = nullptr;
    for (auto* c : w->FindObjectsOfType<UpgradeCardIndividual>(true))
        if (c->gameObject()->activeSelf() && c->level < c->maxValue) card = c;
    ASSERT_NE(card, nullptr);
    card->ExecuteTheEvent();
    EXPECT_EQ(sounds->Count("card_refused"), 1u);
}
