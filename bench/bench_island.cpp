// One frame of the whole island's game logic, headless: every mine, igloo, penguin rock and ice dock
// bought (restored from a save, igloos at their top level) and 40 tourists out on the island.
//
//   bench_island --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each run loads the island afresh and times the same minute of play, so repetitions compare like
// with like.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "BoughtIsland.h"

namespace {

using bought::kCustomers;
using bought::kDt;
using bought::OutOnTheIsland;

// One minute of play per run.
constexpr int64_t kTimedFrames = 60 * 60;

void BM_IslandFrame(benchmark::State& state) {
    bought::Island island;
    if (!island.world) {
        state.SkipWithError(island.error.c_str());
        return;
    }
    eng::World* world = island.world.get();
    CustomerManager* manager = island.manager;
    const int frames = island.spawnFrames;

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
}
BENCHMARK(BM_IslandFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
int main(int argc, char** argv) { return bought::RunBenchmarks(argc, argv); }
