// Where the game leads the player next, read from the island's state (never from its labels): the
// first-time chain (buy a mine, take its cubes, buy an igloo, bring it ice, collect its notes) and,
// after it, the zone the wallet can pay or the building that needs ice most.
//
// Zones, mines, depots and buildings are found by kind anywhere in the world, so a second island
// with its own zones and buildings is led the same way.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/World.h"

class Unlocker;
class IceMine;
class Iglo;
class IgloBuildScript;
class IceDockBuildScript;
class PenguinRocksBuilder;
class MoneyDepot;

namespace guide {

// The first-time chain, in order.
enum class Step : int { FirstMine, FirstCubes, FirstIgloo, FirstIce, FirstNotes, Done };
inline constexpr int kChainSteps = static_cast<int>(Step::Done);
// "first-mine", "first-cubes", "first-igloo", "first-ice", "first-notes", "done".
const char* StepName(Step s);
std::optional<Step> StepFromName(const std::string& name);

struct Goal {
    // The chain step's name, or after the chain: "zone", "needs-ice", "cubes" (to fetch ice for a
    // building that needs it) or "notes".
    std::string name;
    eng::Vec3 position{0};
    // The object whose board tells about the goal (a zone, a depot, a building), for label priority.
    eng::Ref<eng::GameObject> object;
};

// A structure below this share of its ice turns visitors away: it needs ice.
inline constexpr float kNeedsIceBelow = 0.5f;

// What the island holds now, gathered once per look.
//
// A gathered zone, pad or depot names the object it stands for in `place` and is measured only
// when a goal asks where it is (most never are: a look measures one or two of them); a view built
// by hand leaves `place` empty and gives `position`. `place` lives as long as this frame.
struct IslandView {
    struct Zone {
        eng::Ref<eng::GameObject> zone;
        eng::Vec3 position{0};
        int remaining = 0;
        bool mine = false, igloo = false;
        const eng::Component* place = nullptr;  // its trigger's middle
    };
    struct Pad {
        eng::Ref<eng::GameObject> owner;
        eng::Vec3 position{0};
        float health = 0;  // share of full ice
        bool melting = false;
        bool igloo = false;
        const eng::Component* place = nullptr;  // its trigger's middle
    };
    struct Depot {
        eng::Ref<eng::GameObject> depot;
        eng::Vec3 position{0};
        int count = 0;
        const eng::Component* place = nullptr;  // its object's position
    };
    std::vector<Zone> zones;          // open for sale, not yet paid
    std::vector<Pad> pads;            // bought structures that take cubes
    std::vector<Depot> cubeDepots;    // bought mines' depots
    std::vector<Depot> noteDepots;    // drawn money depots
    int minesBought = 0, iglooBought = 0;
    int wallet = 0;
    int carried = 0;  // cubes on the player's back
    eng::Vec3 player{0};
    int64_t cubesDelivered = 0, notesCredited = 0;

    // The island's structures, found once and searched for again once a minute of looks: a search of
    // the whole world costs as much as dozens of frames, and play never makes a structure.
    struct Sources {
        struct Sold {
            eng::Ref<Unlocker> unlocker;
            bool known = false;  // what it sells, found when it first opens
            bool mine = false, igloo = false;
        };
        std::vector<Sold> unlockers;
        std::vector<eng::Ref<IceMine>> mines;
        std::vector<eng::Ref<Iglo>> igloos;
        std::vector<eng::Ref<IgloBuildScript>> iglooPads;
        std::vector<eng::Ref<IceDockBuildScript>> dockPads;
        std::vector<eng::Ref<PenguinRocksBuilder>> rockPads;
        std::vector<eng::Ref<MoneyDepot>> noteDepots;
        int looksLeft = 0;  // looks until the next search
    };
    // Looks between two searches of the world.
    static constexpr int kLooksPerSearch = 3600;

    static IslandView Gather(eng::World& world);
    static IslandView Gather(eng::World& world, Sources& sources);
    // Gathers into `into`, reusing its lists' room (a look every frame then allocates nothing).
    static void Gather(eng::World& world, Sources& sources, IslandView& into);
    // The counts alone, without the lists (whose places die with the frame).
    IslandView Totals() const;
};

// Where a gathered item is: measured from its `place` now, or the `position` it was given.
eng::Vec3 Where(const IslandView::Zone& z);
eng::Vec3 Where(const IslandView::Pad& p);
eng::Vec3 Where(const IslandView::Depot& d);

// Whether the chain step is reached in `now`, given the view when the step became current.
bool Reached(Step s, const IslandView& now, const IslandView& atStart);
// The goal for the chain step, or nothing when the island has nothing to point at for it.
std::optional<Goal> ChainGoal(Step s, const IslandView& v);
// After the chain: a building that needs ice (with cubes in hand, else the cubes first), else the
// cheapest zone the wallet can pay, else the depot with the most notes; or nothing.
std::optional<Goal> FreeGoal(const IslandView& v);

}  // namespace guide
