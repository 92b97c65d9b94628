// Delayed calls by name: the same timing rule as a seconds wait, they run on hidden objects, and
// cancelling (by name, by destroy) really cancels.
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Schedules named delayed calls on a component and reads back from its log when, and whether, they
// ran. Caller::Call wraps Invoke and writes the name with the frame number at the moment of
// running, while LateUpdate and the Step5 task leave plain markers that show the order within a
// frame. The fixture advances its world one frame and empties the log before each test body, so
// entries belong to the test itself. Time is moved on by hand in steps of a sixtieth of a second.
constexpr float kDt = 1.0f / 60.0f;

struct Caller : Component {
    std::vector<std::string> log;
    // Runs after "late" has been logged, so that a test can schedule something from within
    // LateUpdate.
    std::function<void()> inLate;
    void LateUpdate() override {
        log.push_back("late");
        if (inLate) inLate();
    }
    // Suspends until the next frame's task step and then leaves a marker, which shows where tasks
    // run relative to delayed calls.
    Task Step5() {
        co_await NextFrame{};
        log.push_back("task");
    }
    // Only entries written by Call contain '@', so this drops the "late" and "task" markers.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e.find('@') != std::string::npos) out.push_back(e);
        return out;
    }
    // The name is captured by value because the call outlives this function. The frame count is
    // read when the call runs, not when it is scheduled.
    void Call(const std::string& name, float delay) {
        Invoke(name, delay, [this, name] { log.push_back(name + "@" + std::to_string(Time::frameCount())); });
    }
};

struct InvokeTest : ::testing::Test {
    World world;
    GameObject* go = nullptr;
    Caller* caller = nullptr;
    void SetUp() override {
        go = world.CreateGameObject("caller");
        caller = go->AddComponent<Caller>();
        world.Frame(kDt);
        caller->log.clear();
    }
    int64_t frame() const { return Time::frameCount(); }
};

}  // namespace

TEST_F(InvokeTest, RunsOnTheFirstFrameAtOrPastTheDelayNeverTheSameFrame) {
    struct Case {
        float delay;
        int frames;
    };
    // At 60 frames a second, 0.1 s is 6 frames, and 0.02 s is 1.2 frames, so the call waits for
    // the second. Zero and negative delays still wait for the next frame.
    for (Case c : {Case{0, 1}, Case{-1, 1}, Case{0.1f, 6}, Case{0.5f, 30}, Case{1 / 60.0f, 1}, Case{0.02f, 2}}) {
        caller->log.clear();
        const int64_t f = frame();
        caller->Call("X", c.delay);
        world.RunFrames(c.frames - 1);
        EXPECT_EQ(std::count(caller->log.begin(), caller->log.end(), "X@" + std::to_string(f + c.frames)), 0) << c.delay;
        world.RunFrames(3);
        // The frame number is part of the entry, so a call that ran too early or too late would
        // carry another number and count as 0.
        EXPECT_EQ(std::count(caller->log.begin(), caller->log.end(), "X@" + std::to_string(f + c.frames)), 1)
            << c.delay << " s";
        EXPECT_FALSE(caller->IsInvoking("X"));
    }
}

// Step 5: after the frame's tasks, before LateUpdate; one asked for in LateUpdate or in a delayed
// call itself waits for the next frame.
TEST_F(InvokeTest, RunsAfterTasksAndBeforeLateUpdate) {
    caller->StartTask(caller->Step5());
    caller->Call("A", 0);
    // The exchange makes this fire in the first LateUpdate only, otherwise the second frame would
    // schedule another call.
    caller->inLate = [this, once = true]() mutable {
        if (std::exchange(once, false)) caller->Call("fromLate", 0);
    };
    // Goes through Invoke directly and so logs nothing itself. Its trace is the fromCall entry one
    // frame later.
    caller->Invoke("chain", 0, [this] { caller->Call("fromCall", 0); });
    const int64_t f = frame();
    world.RunFrames(2);
    const std::string f1 = std::to_string(f + 1), f2 = std::to_string(f + 2);
    // Frame one gives the task, A and LateUpdate. Frame two first runs fromCall, scheduled during
    // the delayed calls, then fromLate, scheduled afterwards in LateUpdate.
    EXPECT_EQ(caller->log, (std::vector<std::string>{"task", "A@" + f1, "late", "fromCall@" + f2, "fromLate@" + f2, "late"}));
}

TEST_F(InvokeTest, RunsOnHiddenObjectsAndSwitchedOffComponents) {
    // 0.05 s is 3 frames, so the 4 frames below pass the due time while the object is hidden.
    caller->Call("hidden", 0.05f);
    go->SetActive(false);
    world.RunFrames(4);
    ASSERT_EQ(caller->calls().size(), 1u);
    EXPECT_EQ(caller->calls()[0].rfind("hidden@", 0), 0u);
    go->SetActive(true);
    caller->SetEnabled(false);
    caller->Call("off", 0);
    world.Frame(kDt);
    // The entry can be last because a switched-off component gets no LateUpdate to add "late"
    // after it.
    EXPECT_EQ(caller->log.back(), "off@" + std::to_string(frame()));
}

TEST_F(InvokeTest, CancelByNameOnlyCancelsThatName) {
    caller->Call("A", 0.1f);
    // A second pending call under the same name, to show that cancelling removes both.
    caller->Call("A", 0.2f);
    caller->Call("B", 0.1f);
    EXPECT_TRUE(caller->IsInvoking("A"));
    caller->CancelInvoke("A");
    EXPECT_FALSE(caller->IsInvoking("A"));
    EXPECT_TRUE(caller->IsInvoking("B"));
    // 20 frames are a third of a second, well past both delays.
    world.RunFrames(20);
    ASSERT_EQ(caller->calls().size(), 1u);
    EXPECT_EQ(caller->calls()[0].substr(0, 2), "B@");
    caller->Call("C", 0.1f);
    // Without a name, whatever is pending on the component is cancelled. The count below stays at
    // 1 from B's earlier run.
    caller->CancelInvoke();
    world.RunFrames(20);
    EXPECT_EQ(caller->calls().size(), 1u);
}

TEST_F(InvokeTest, DestroyCancels) {
    struct Case {
        const char* name;
        bool componentOnly;
        bool immediate;
    };
    for (Case c : {Case{"object", false, false}, Case{"object, immediately", false, true}, Case{"component", true, false}}) {
        World w;
        GameObject* g = w.CreateGameObject("g");
        auto* a = g->AddComponent<Caller>();
        auto* b = g->AddComponent<Caller>();
        int ran = 0;
        // The two calls share a name and differ in owner. Adding 1 and 10 lets the sum tell which
        // ran: 10 means that only b's did.
        a->Invoke("X", 0.1f, [&ran] { ran += 1; });
        b->Invoke("X", 0.1f, [&ran] { ran += 10; });
        // Two frames are about 0.033 s, so both calls are still waiting when the destroy comes.
        w.RunFrames(2);
        if (c.componentOnly)
            w.Destroy(a);
        else if (c.immediate)
            w.DestroyImmediate(g);
        else
            w.Destroy(g);
        w.RunFrames(10);
        EXPECT_EQ(ran, c.componentOnly ? 10 : 0) << c.name;
    }
}

// One delayed call destroying the owner of a later one due in the same frame cancels it.
TEST_F(InvokeTest, EarlierCallDestroyingALaterOnesOwnerCancelsIt) {
    GameObject* other = world.CreateGameObject("other");
    auto* victim = other->AddComponent<Caller>();
    int ran = 0;
    // Scheduled before the victim's call with the same delay, so it runs first, and the immediate
    // destroy happens while that frame's calls are being worked through.
    caller->Invoke("kill", 0.1f, [&] { world.DestroyImmediate(other); });
    victim->Invoke("late", 0.1f, [&ran] { ran++; });
    world.RunFrames(10);
    EXPECT_EQ(ran, 0);
}
