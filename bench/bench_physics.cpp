// One physics step on an island-sized field of zones: 1,000 static trigger boxes, each with a
// listening component, and the player's body walking through them.
#include <benchmark/benchmark.h>

#include "engine/Physics.h"
#include "engine/World.h"

using namespace eng;

namespace {

struct Zone : Component {
    int calls = 0;
    void OnTriggerEnter(Collider*) override { calls++; }
    void OnTriggerStay(Collider*) override { calls++; }
    void OnTriggerExit(Collider*) override { calls++; }
};

void BM_SensorStep(benchmark::State& state) {
    World world;
    // 40 x 25 zones, 1 unit wide, 2 units apart; the walker's row crosses a zone every 0.4 s.
    for (int i = 0; i < 1000; i++) {
        GameObject* go = world.CreateGameObject("zone");
        go->transform()->localPosition = Vec3(static_cast<float>(i % 40) * 2, 0, static_cast<float>(i / 40) * 2);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        go->AddComponent<Zone>();
    }
    GameObject* walker = world.CreateGameObject("walker");
    walker->transform()->localPosition = Vec3(0, 0, 10);
    walker->AddComponent<CircleCollider>()->radius = 0.5f;
    auto* rb = walker->AddComponent<Rigidbody>();
    auto& phys = world.GetSystem<PhysicsSystem>();
    phys.PhysicsStep();  // fixtures made once, as after the first step of a scene

    float dir = 5;
    for (auto _ : state) {
        const float x = walker->transform()->localPosition.x;
        if (x > 78) dir = -5;
        if (x < 0) dir = 5;
        rb->velocity = Vec3(dir, 0, 0);
        phys.PhysicsStep();
    }
    benchmark::DoNotOptimize(phys.TouchingPairCount());
}
BENCHMARK(BM_SensorStep);

}  // namespace

BENCHMARK_MAIN();
