// Engine hot paths, measured over whole frames so the per-frame overhead is counted too.
//   bench_engine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// "per_item" is the frame time divided by the calls, resumes or tween steps it made.
#include <benchmark/benchmark.h>

#include "engine/Tween.h"
#include "engine/World.h"

using namespace eng;

namespace {

constexpr int kCount = 10000;
constexpr float kDt = 1.0f / 60.0f;

void Report(benchmark::State& state, int64_t perFrame) {
    state.SetItemsProcessed(state.iterations() * perFrame);
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(perFrame),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

struct Ticker : Component {
    int64_t ticks = 0;
    void Update() override { ticks++; }
};

struct Waiter : Component {
    int64_t resumes = 0;
    Task Loop() {
        for (;;) {
            co_await NextFrame{};
            resumes++;
        }
    }
};

}  // namespace

// One trivial Update on each of 10,000 objects: the cost of dispatching a per-frame call.
static void BM_UpdateDispatch(benchmark::State& state) {
    World world;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kCount; i++) tickers.push_back(world.CreateGameObject("t")->AddComponent<Ticker>());
    world.Frame(kDt);  // Start
    for (auto _ : state) world.Frame(kDt);
    int64_t total = 0;
    for (Ticker* t : tickers) total += t->ticks;
    if (total != (state.iterations() + 1) * kCount) state.SkipWithError("not every Update ran");
    Report(state, kCount);
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

// 10,000 tasks, each waiting for the next frame in a loop: the cost of one resume.
static void BM_TaskResume(benchmark::State& state) {
    World world;
    std::vector<Waiter*> waiters;
    for (int i = 0; i < kCount; i++) {
        auto* w = world.CreateGameObject("w")->AddComponent<Waiter>();
        w->StartTask(w->Loop());
        waiters.push_back(w);
    }
    for (auto _ : state) world.Frame(kDt);
    int64_t total = 0;
    for (Waiter* w : waiters) total += w->resumes;
    if (total != state.iterations() * kCount) state.SkipWithError("not every task resumed");
    Report(state, kCount);
}
BENCHMARK(BM_TaskResume)->Unit(benchmark::kMicrosecond);

// 10,000 move tweens that never end (yoyo forever): the cost of one tween step.
static void BM_TweenStep(benchmark::State& state) {
    World world;
    std::vector<Transform*> ts;
    for (int i = 0; i < kCount; i++) {
        Transform* t = world.CreateGameObject("m")->transform();
        t->localPosition = Vec3(static_cast<float>(i), 0, 0);
        Tweens::Move(t, Vec3(static_cast<float>(i), 5, 3), 2.0f).SetLoops(-1, LoopType::Yoyo);
        ts.push_back(t);
    }
    world.Frame(kDt);
    for (auto _ : state) world.Frame(kDt);
    if (Tweens::ActiveCount() != static_cast<size_t>(kCount) || ts[7]->position().y == 0)
        state.SkipWithError("tweens did not run");
    Report(state, kCount);
}
BENCHMARK(BM_TweenStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
