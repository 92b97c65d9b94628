// The island's bookkeeping, checked after every frame of a --check run and in tests: every cube, note
// and coin accounted for, every customer in one place, a bounded world, nothing at a non-finite place.
// Counted from the island's start-up (see IslandStats), each rule as its message names it:
//   cubes cut = in mine depots + in stacks + in flight + delivered
//       cut: workers' cuts, and the cubes rebuilt from the save at start-up; in mine depots: the live
//       entries of every IceMineDepot::collectibles; in stacks: StackManager::collectables (those
//       still flying into the hands too); in flight: handed to a structure and not landed on it yet,
//       which takes at most 2 s (rule "cubes land where they are delivered"); delivered: landed.
//   notes dropped = lying + in flight + credited
//       dropped: every note a depot laid on its pile, and those laid back from the save; lying: the
//       shown, live entries of every MoneyDepot::moneys; in flight: the other shown notes under a
//       pile (flying to the player) and the screen notes under the wallet's label; credited: paid.
//       Also "notes owed by the depots' records = notes lying + in flight" (MoneyDepot::NoteCount).
//   money credited = 6 x notes credited
//       the wallet = its money at start-up + 6 x notes credited + key A's gifts - payments made.
//       Its money at start-up includes the notes paid at load past what a depot's pile lays out.
//   every customer in exactly one place
//       each tourist out of the pool: in the line (or on the 0.1 s walk up to it), in one building's
//       list of visitors, or leaving (taken by a building, in none of their lists); listed once in
//       each list it is in, in no list while pooled; no more out than the cap; a building's seats
//       taken never more than its visitors; an igloo without visitors takes visitors.
//   object count bounded
//       at most 3 x the objects at the island's start.
//   nothing non-finite
//       the local position, rotation and scale of every shown object (so every world pose).
//
// With --check every completed write of the island save is also listed on stderr, one line each:
//
//   check: saved money=<int> notes=<int> purchases=<int> levels=<int> cubes=<int> sha256=<64 hex>
//
// read back from the file once the writer has published it, so the line holds what the file holds:
//   money      the wallet (currentPlayerMoney)
//   notes      notes owed by every igloo, rock and dock (the sum of their spawnedMoneyCount)
//   purchases  building records paid off (remainingCost <= 0), in all four lists
//   levels     upgrade levels and igloo types bought: (stackUpgradeLevel - 1) + (speedUpgradeLevel - 1)
//              + every mine's (speedLevel - 1) + (storageLevel - 1) + every igloo's currentLevel
//   cubes      cubes lying in mine depots and igloos (the sum of their iceCubeCount)
//   sha256     of the file's bytes
// A write that leaves the file as the line before it described prints nothing. A kill between the
// publishing rename and the print loses that one line: the file then matches a "saved <file>
// <sha256>" line of --log-saves, which prints just before the rename.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SaveWriter.h"

namespace eng {
class World;
}
class MainSaveLoad;

struct IslandTotals {
    int64_t money = 0;
    int64_t notes = 0;
    int64_t purchases = 0;
    int64_t levels = 0;
    int64_t cubes = 0;
    // Of the bytes the totals come from; "" for a fresh record. Not part of the comparison.
    std::string sha256;

    static IslandTotals Of(const MainSaveLoad& record);
    // The stderr line above, without its newline.
    std::string Line() const;
    // A line in that form (surrounding text such as a trailing newline is ignored), else nothing.
    static std::optional<IslandTotals> Parse(std::string_view line);
    // The progress: every figure but sha256.
    bool operator==(const IslandTotals& o) const {
        return money == o.money && notes == o.notes && purchases == o.purchases && levels == o.levels &&
               cubes == o.cubes;
    }
};

// The progress a game started on `dataDir` restores, read as its start-up reads it (the file if it is
// good, else its backup, else a fresh record) but touching nothing: `source` says which was used and
// `problems` why the file (and backup) were passed over.
struct SavedTotals {
    IslandTotals totals;
    eng::SaveSource source = eng::SaveSource::Fresh;
    std::string problems;
};
SavedTotals ReadTotals(const std::filesystem::path& dataDir);

class IslandCheck {
public:
    IslandCheck();
    ~IslandCheck();
    IslandCheck(const IslandCheck&) = delete;
    IslandCheck& operator=(const IslandCheck&) = delete;

    // Empty while every rule holds (or no island is loaded), else the broken rule named.
    std::string Check(eng::World& world);

    // Turns the stderr listing of completed island saves on, for the save file in the data folder
    // as it is set now. Uses the save writer's after-write hook.
    static void ListSaves();

private:
    struct State;
    std::unique_ptr<State> s_;
};
