// One frame of the whole island's game logic, headless: every mine, igloo, penguin rock and ice dock
// bought (restored from a save, igloos at their top level) and 40 tourists out on the island.
//
//   bench_island --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each run loads the island afresh and times the same minute of play, so repetitions compare like
// with like. The save goes to a scratch folder in $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "island/production/IceMine.h"
#include "island/IslandTypes.h"
#include "island/save/MainSaveLoad.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kCustomers = 40;
// One minute of play per run.
constexpr int64_t kTimedFrames = 60 * 60;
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
void WriteEverythingBought(eng::World& scratch) {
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
std::string NotBought(eng::World& world) {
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

int OutOnTheIsland(const CustomerManager& m) {
    int n = 0;
    for (auto& c : m.spawnedCustomers)
        if (c) n++;
    return n;
}

void BM_IslandFrame(benchmark::State& state) {
    Folder folder;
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
    auto world = std::make_unique<eng::World>();
    world->onInput = [] { eng::Input::BeginFrame(); };
    eng::SceneLoader::LoadFile(*world, "scenes/island.json");
    world->Frame(kDt);
    if (std::string b = NotBought(*world); !b.empty()) {
        state.SkipWithError(("not bought after the restore: " + b).c_str());
        return;
    }
    CustomerManager* manager = CustomerManager::instance.Get();
    if (!manager) {
        state.SkipWithError("the island has no customer manager");
        return;
    }
    // The scene's cap may be lower; a short wait brings them out quickly.
    manager->customerSpawnCountPerBuildingAvailable = {kCustomers};
    manager->minWait = 0.05f;
    manager->maxWait = 0.1f;
    int frames = 0;
    while (OutOnTheIsland(*manager) < kCustomers && frames < kSpawnFrameLimit) {
        world->Frame(kDt);
        frames++;
    }
    if (OutOnTheIsland(*manager) < kCustomers) {
        state.SkipWithError(("only " + std::to_string(OutOnTheIsland(*manager)) + " customers came out").c_str());
        return;
    }

    int fewest = kCustomers;
    int64_t total = 0;
    for (auto _ : state) {
        world->Frame(kDt);
        // Forty handle reads: noise next to a frame.
        const int out = OutOnTheIsland(*manager);
        fewest = std::min(fewest, out);
        total += out;
    }
    // What the timed minute held: the tourists out, and where they stood at its end.
    state.counters["customers_min"] = fewest;
    state.counters["customers_mean"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    int inLine = 0, inBuilding = 0;
    for (auto& c : manager->spawnedCustomers) {
        if (!c) continue;
        inLine += c->currentMovementState == E_CustomerMovementState::inLine;
        inBuilding += c->currentMovementState == E_CustomerMovementState::inBuilding;
    }
    state.counters["in_line"] = inLine;
    state.counters["in_buildings"] = inBuilding;
    state.counters["objects"] = static_cast<double>(world->ObjectCount());
    state.counters["spawn_frames"] = frames;

    world.reset();
    eng::SaveWriter::Default().Flush();
    MainSaveLoad::instance.reset();
    eng::DataFolder::SetOverride({});
}
BENCHMARK(BM_IslandFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
// The scenes name the game's components: registered before any benchmark loads one.
int main(int argc, char** argv) {
    RegisterIslandTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
