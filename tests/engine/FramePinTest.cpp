// One small scene run through every step of the frame, its outcome pinned: a change to the order
// of the frame's steps or to how time advances shows here first, with the run's own account.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Reflect.h"
#include "engine/Rigidbody.h"
#include "engine/StateHash.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

using namespace eng;

namespace {

std::vector<std::string> g_events;
// One letter per step as it runs, a frame to a line: the order within each frame.
std::string g_trace;

void Note(const std::string& what) {
    g_events.push_back("frame " + std::to_string(Time::frameCount()) + " tick " + std::to_string(Time::ticks()) +
                       (Time::inFixedStep() ? " (fixed step " + std::to_string(Time::fixedStepCount()) + ")" : "") +
                       ": " + what);
}

// Sees the body through the gate; counts the steps it stays.
struct Gate : Component {
    int stays = 0;
    void OnTriggerEnter(Collider* other) override { Note("gate enter " + other->gameObject()->name); }
    void OnTriggerStay(Collider*) override {
        stays++;
        g_trace += 'S';
    }
    void OnTriggerExit(Collider* other) override {
        Note("gate exit " + other->gameObject()->name + " after " + std::to_string(stays) + " stays");
    }
};

// Late-comer added during an Update: it starts the next frame.
struct Latecomer : Component {
    void Start() override { Note("latecomer start"); }
    void Update() override {
        if (Time::frameCount() % 20 == 0) Note("latecomer update");
    }
};

struct Driver : Component {
    int fixed = 0, updates = 0, lates = 0;
    GameObject* doomed = nullptr;
    void Start() override {
        Note("driver start");
        World& w = World::Current();
        w.StartTask(*this, Beat());
        w.StartTask(*this, Ends());
        w.StartTask(*this, EveryFrame());
        w.Invoke(*this, "Spawn", 0.25, [this] {
            Note("invoke spawn");
            gameObject()->AddComponent<Latecomer>();
        });
        w.Destroy(doomed, 0.5f);
        Tweens::Move(transform(), Vec3(0, 2, 0), 0.4f)
            .SetLoops(2, LoopType::Yoyo)
            .OnUpdate([] { g_trace += 'W'; })
            .OnComplete([] { Note("tween done"); });
    }
    void FixedUpdate() override {
        fixed++;
        g_trace += 'F';
    }
    void Update() override {
        g_trace += 'U';
        updates++;
        if (updates == 40) {
            Note("update 40 adds a latecomer");
            gameObject()->AddComponent<Latecomer>();
        }
    }
    void LateUpdate() override {
        lates++;
        g_trace += 'L';
    }
    Task EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            g_trace += 'T';
            co_await EndOfFrame{};
            g_trace += 'E';
        }
    }
    void OnDestroy() override { Note("driver destroyed"); }
    Task Beat() {
        for (int i = 0; i < 5; i++) {
            Note("beat " + std::to_string(i));
            co_await Seconds(0.3);
        }
        co_await NextFrame{};
        Note("beat next frame");
        co_await EndOfFrame{};
        Note("beat end of frame");
    }
    Task Ends() {
        co_await Seconds(0.1);
        Note("ends waits for the beat");
        TaskHandle other = World::Current().StartTask(*this, Short());
        co_await WaitFor{other};
        Note("ends resumed");
    }
    Task Short() {
        co_await Seconds(0.05);
        Note("short done");
    }
};

struct Doomed : Component {
    void OnDestroy() override { Note("doomed destroyed"); }
};

// What this run produced; update it only when the frame is meant to change (say why in the commit).
constexpr uint64_t kPinnedHash = 0x3c39cacbbff30aa5ull;

}  // namespace

TEST(FramePin, TheFramesOrderAndTimingGiveThePinnedOutcome) {
    g_events.clear();
    g_trace.clear();
    World w;
    w.onInput = [] { g_trace += 'I'; };
    w.onRender = [] { g_trace += 'R'; };
    w.onFrameEnd = [] { g_trace += '\n'; };
    GameObject* body = w.CreateGameObject("Body");
    body->AddComponent<Rigidbody>()->velocity = Vec3(3, 0, 0);
    body->AddComponent<CircleCollider>()->radius = 0.5f;
    GameObject* gate = w.CreateGameObject("Gate");
    gate->transform()->SetPosition(Vec3(2, 0, 0));
    gate->AddComponent<BoxCollider>()->isTrigger = true;
    Gate* g = gate->AddComponent<Gate>();
    GameObject* driverGo = w.CreateGameObject("Driver");
    Driver* d = driverGo->AddComponent<Driver>();
    GameObject* doomed = w.CreateGameObject("Doomed");
    doomed->AddComponent<Doomed>();
    d->doomed = doomed;

    w.RunFrames(90);                  // 1.5 s at 60 Hz
    w.RunFrames(20, 0.03f);           // a slower stretch
    w.Frame(0.5f);                    // a hitch, clipped to 0.1 s
    w.RunFrames(10, 1.0f / 144);      // a faster one
    // The driver's counts are read before it goes: its memory is gone after the last frame.
    const int fixed = d->fixed, updates = d->updates, lates = d->lates;
    w.Destroy(driverGo);
    w.Frame(1.0f / 60);

    Hasher h;
    h.Value(StateHash(w));
    for (auto& e : g_events) h.String(e);
    h.String(g_trace);
    for (int v : {fixed, updates, lates, g->stays}) h.Value(v);
    h.Value(Time::ticks());
    h.Value(Time::fixedStepCount());

    std::ostringstream account;
    for (auto& e : g_events) account << "  " << e << "\n";
    // The step letters of a few frames: I input, F FixedUpdate, S trigger stay, U Update, T task,
    // W tween, L LateUpdate, R render, E end-of-frame task.
    std::istringstream lines(g_trace);
    std::string line;
    for (int f = 1; std::getline(lines, line); f++)
        if (f <= 2 || f == 21 || f == 40 || f == 111) account << "  frame " << f << " steps " << line << "\n";
    account << "  fixed updates " << fixed << ", updates " << updates << ", late updates " << lates
            << ", trigger stays " << g->stays << ", fixed steps " << Time::fixedStepCount() << "\n";
    EXPECT_EQ(h.h, kPinnedHash)
        << "The frame's order or timing changed: this scene now ends with hash 0x" << HashHex(h.h)
        << " where 0x" << HashHex(kPinnedHash) << " is pinned. If the change is meant, set kPinnedHash in "
        << "tests/engine/FramePinTest.cpp to 0x" << HashHex(h.h)
        << "ull and say in the commit message what changed and why. What the run did:\n"
        << account.str();
}
