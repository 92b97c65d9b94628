// The island of a player who has bought everything: every mine, igloo, penguin rock and ice dock
// restored bought from a save (igloos at their top level) and 40 tourists out. The benchmarks that
// time a frame of it share this set-up, so their figures speak of the same world.
//
// The save goes to a scratch folder in $TMPDIR (default /tmp), removed with the island.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/PenguinRock.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/IslandTypes.h"
#include "island/production/IceMine.h"
#include "island/save/MainSaveLoad.h"

namespace bought {

constexpr float kDt = 1.0f / 60;
constexpr int kCustomers = 40;
// Tourists walk in from the island's edges; a minute is plenty for 40 of them to be out.
constexpr int kSpawnFrameLimit = 60 * 60;

struct Folder {
    std::filesystem::path path;
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string p = std::string(base && *base ? base : "/tmp") + "/ice-bench-island-XXXXXX";
        if (!mkdtemp(p.data())) throw std::runtime_error("mkdtemp");
        path = p;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// The save of a player who has bought everything; a record per building the scene has, matched by ID.
inline void WriteEverythingBought(eng::World& scratch) {
    MainSaveLoad::instance.reset();
    MainSaveLoad::Load();
    MainSaveLoad& s = *MainSaveLoad::instance;
    s.currentPlayerMoney = 100000;
    s.igloReferences.emplace();
    s.iceMineReferences.emplace();
    s.penguinRockReferences.emplace();
    s.iceDockReferences.emplace();
    for (Iglo* i : scratch.FindObjectsOfType<Iglo>(true))
        s.igloReferences->Add({i->ID, 0, static_cast<int32_t>(i->iglos.size()) - 1, 0, 0, E_IgloStates::InService});
    for (IceMine* m : scratch.FindObjectsOfType<IceMine>(true)) s.iceMineReferences->Add({m->ID, 0, 0, 1, 0, 1, 0});
    for (PenguinRock* r : scratch.FindObjectsOfType<PenguinRock>(true))
        s.penguinRockReferences->Add({r->ID, 0, 0, E_BuildingStates::InService});
    for (IceDock* d : scratch.FindObjectsOfType<IceDock>(true))
        s.iceDockReferences->Add({d->ID, 0, 0, E_IceDockStates::InService});
    MainSaveLoad::Save();
    eng::SaveWriter::Default().Flush();
    MainSaveLoad::instance.reset();
}

// "" when every building of the island came up bought, else the first that did not.
inline std::string NotBought(eng::World& world) {
    for (Iglo* i : world.FindObjectsOfType<Iglo>(true))
        if (i->currentState != E_IgloStates::InService) return i->ID;
    for (IceMine* m : world.FindObjectsOfType<IceMine>(true))
        if (m->currentState != E_IceMineStates::working) return m->ID;
    for (PenguinRock* r : world.FindObjectsOfType<PenguinRock>(true))
        if (r->currentState != E_BuildingStates::InService) return r->ID;
    for (IceDock* d : world.FindObjectsOfType<IceDock>(true))
        if (d->currentState != E_IceDockStates::InService) return d->ID;
    return "";
}

inline int OutOnTheIsland(const CustomerManager& m) {
    int n = 0;
    for (auto& c : m.spawnedCustomers)
        if (c) n++;
    return n;
}

// The loaded island; `error` says what went wrong when `world` is null.
struct Island {
    Folder folder;
    std::unique_ptr<eng::World> world;
    CustomerManager* manager = nullptr;
    int spawnFrames = 0;  // frames until the 40 were out
    std::string error;

    Island() {
        eng::DataFolder::SetOverride(folder.path);
        eng::SetAssetsRoot(std::filesystem::path(ICE_SOURCE_DIR) / "assets");
        eng::Input::Reset();
        eng::Input::SetScreenSize({540, 960});
        eng::Random::InitState(1);
        {
            // A scratch load only to read the buildings' IDs: the save must exist before the island comes up.
            eng::World scratch;
            eng::SceneLoader::LoadFile(scratch, "scenes/island.json");
            WriteEverythingBought(scratch);
        }
        MainSaveLoad::instance.reset();
        world = std::make_unique<eng::World>();
        world->onInput = [] { eng::Input::BeginFrame(); };
        eng::SceneLoader::LoadFile(*world, "scenes/island.json");
        world->Frame(kDt);
        if (std::string b = NotBought(*world); !b.empty()) {
            Fail("not bought after the restore: " + b);
            return;
        }
        manager = CustomerManager::instance.Get();
        if (!manager) {
            Fail("the island has no customer manager");
            return;
        }
        // The scene's cap may be lower; a short wait brings them out quickly.
        manager->customerSpawnCountPerBuildingAvailable = {kCustomers};
        manager->minWait = 0.05f;
        manager->maxWait = 0.1f;
        while (OutOnTheIsland(*manager) < kCustomers && spawnFrames < kSpawnFrameLimit) {
            world->Frame(kDt);
            spawnFrames++;
        }
        if (OutOnTheIsland(*manager) < kCustomers)
            Fail("only " + std::to_string(OutOnTheIsland(*manager)) + " customers came out");
    }
    ~Island() {
        world.reset();
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
        eng::DataFolder::SetOverride({});
    }

private:
    void Fail(std::string why) {
        error = std::move(why);
        world.reset();
        manager = nullptr;
    }
};

// A benchmark program's main: the scenes name the game's components, so they are registered before
// any benchmark loads one.
inline int RunBenchmarks(int argc, char** argv) {
    RegisterIslandTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bought
