// The renderer's gathering of one frame of the bought-out island (every building bought, 40 tourists
// out): what SceneCollector::Collect costs alone, without GL.
//
//   bench_collect --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each iteration advances the world by one frame outside the timing, then times the gathering, so
// every iteration gathers a fresh frame with the poses the frame left waiting; "frame_us" is the
// untimed game frame for scale. Each run loads the island afresh and gathers the same minute.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "BoughtIsland.h"
#include "platform/render/SceneCollector.h"

namespace {

constexpr int64_t kFrames = 60 * 60;

void BM_SceneCollect(benchmark::State& state) {
    bought::Island island;
    if (!island.world) {
        state.SkipWithError(island.error.c_str());
        return;
    }
    eng::World& world = *island.world;
    plat::SceneCollector collector;
    plat::RenderFrame frame;
    std::chrono::steady_clock::duration frameTime{};
    size_t meshes = 0, ui = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto t0 = std::chrono::steady_clock::now();
        world.Frame(bought::kDt);
        frameTime += std::chrono::steady_clock::now() - t0;
        state.ResumeTiming();
        collector.Collect(world, {540, 960}, frame);
        benchmark::DoNotOptimize(frame.passes.data());
    }
    for (const plat::WorldPass& p : frame.passes)
        for (const auto& list : p.meshes) meshes += list.size();
    ui = frame.ui.size();
    state.counters["frame_us"] =
        std::chrono::duration<double, std::micro>(frameTime).count() / static_cast<double>(state.iterations());
    state.counters["passes"] = static_cast<double>(frame.passes.size());
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["ui_commands"] = static_cast<double>(ui);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_SceneCollect)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bought::RunBenchmarks(argc, argv); }
