// Frame tasks: when each kind of wait resumes depending on where it began, the ways a task is
// stopped, and sub-tasks.
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;

namespace {

// The frame length where a test steps one frame by hand with Frame. RunFrames is called without a
// length, and the expected frame counts rest on its steps being about as long: a wait of 2/60 s
// would end a frame early if those frames were twice this.
constexpr float kDt = 1.0f / 60.0f;

// Which part of the frame is running, as seen from game code.
std::string g_phase;
// A frame of -1 means the moment was not reached, since Now() fills in a real frame number. The
// defaulted equality compares both fields, so a resume in the right frame but the wrong phase
// still fails.
struct Moment {
    int64_t frame = -1;
    std::string phase;
    bool operator==(const Moment&) const = default;
};
// Lets a failed EXPECT_EQ print a readable value such as tasks@5. It has to stay in the same
// namespace as Moment, because gtest finds it through the argument's type.
std::ostream& operator<<(std::ostream& o, const Moment& m) { return o << m.phase << "@" << m.frame; }
// The phase is whatever marker was written last, so code that runs between two markers is credited
// to the earlier one.
Moment Now() { return {Time::frameCount(), g_phase}; }

// Live locals of task frames: a stopped task must destroy its frame.
int g_liveGuards = 0;
// Copying is deleted because an implicit copy would not raise the count while its destructor would
// still lower it, and the totals the tests compare would drift.
struct Guard {
    Guard() { g_liveGuards++; }
    ~Guard() { g_liveGuards--; }
    Guard(const Guard&) = delete;
};

enum class Wait { NextFrame, EndOfFrame, Seconds0, SecondsTwoFrames };

struct Waiter : Component {
    Moment began, resumed;
    // The start is noted inside the task body, not by the caller, so when this runs as a sub-task
    // it shows where the wait itself began. One of the four conditions matches, so the task
    // suspends once and then notes where it woke.
    Task WaitOnce(Wait w) {
        began = Now();
        if (w == Wait::NextFrame) co_await NextFrame{};
        if (w == Wait::EndOfFrame) co_await EndOfFrame{};
        if (w == Wait::Seconds0) co_await Seconds(0);
        // The divisor is written 60.0 because the integer division 2 / 60 would give 0 and turn
        // this into the zero-seconds case.
        if (w == Wait::SecondsTwoFrames) co_await Seconds(2 / 60.0);
        resumed = Now();
    }
    // A next-frame wait resumes in step 5, and an awaited sub-task begins at once, so the wait
    // under test begins inside that pass, one frame after StartTask when the task is started in
    // Update.
    Task InStep5(Wait w) {
        co_await NextFrame{};
        co_await WaitOnce(w);
    }
    // The same trick for the end of the frame: the first wait carries the task there, and the wait
    // under test then begins in the pass that is already resuming end-of-frame tasks.
    Task AtEndOfFrame(Wait w) {
        co_await EndOfFrame{};
        co_await WaitOnce(w);
    }
};

// First and last in the update order, so the phase names are exact.
struct PhaseFirst : Component {
    // Hooks through which a test runs code in a chosen phase. They are checked before use because
    // calling an empty std::function throws.
    std::function<void()> inUpdate, inLate;
    // The phase is set before the hook is called, so a task started by the hook notes its first
    // step as "update".
    void Update() override {
        g_phase = "update";
        if (inUpdate) inUpdate();
    }
    // Besides naming the phase, this ends the stretch labelled "tasks", which PhaseLast opened
    // after the last Update.
    void LateUpdate() override {
        g_phase = "late";
        if (inLate) inLate();
    }
};
// The label is written before step 5 starts, so it is exact only while no component that notes its
// phase updates after this one. It has no LateUpdate, which leaves "late" standing until the
// render hook.
struct PhaseLast : Component {
    void Update() override { g_phase = "tasks"; }  // after every Update: step 5 comes next
};

struct TaskWorld : ::testing::Test {
    World world;
    PhaseFirst* first = nullptr;
    Waiter* waiter = nullptr;
    // The order of creation matters: "first" must update before and "last" after everything that
    // notes a phase. The guard count is a global that outlives a test, so it is cleared here. The
    // two frames at the end bring the objects past their first updates before a test starts its
    // own work.
    void SetUp() override {
        g_liveGuards = 0;
        world.onInput = [] { g_phase = "input"; };
        world.onRender = [] { g_phase = "end of frame"; };  // end-of-frame tasks run right after
        first = world.CreateGameObject("first")->AddComponent<PhaseFirst>();
        waiter = world.CreateGameObject("waiter")->AddComponent<Waiter>();
        world.CreateGameObject("last")->AddComponent<PhaseLast>();
        world.RunFrames(2);
    }
};

}  // namespace

// Each case starts a wait from one phase, runs on and compares the wake with the frame the wait
// began in. Counting from there and not from StartTask matters for Step5, whose helper spends a
// frame getting into position: started in frame N, it begins its wait in N + 1, and a zero-seconds
// wait then wakes in N + 2.
TEST_F(TaskWorld, WaitsResumeByWhereTheyBegan) {
    enum class Begin { Update, Step5, LateUpdate, EndOfFrame };
    struct Case {
        const char* name;
        Begin begin;
        Wait wait;
        int frames;  // after the frame the wait began in
        const char* phase;
    };
    const Case cases[] = {
        {"zero seconds from Update: next frame", Begin::Update, Wait::Seconds0, 1, "tasks"},
        {"zero seconds from step 5: not the same pass", Begin::Step5, Wait::Seconds0, 1, "tasks"},
        {"zero seconds from LateUpdate", Begin::LateUpdate, Wait::Seconds0, 1, "tasks"},
        {"zero seconds from the end of the frame", Begin::EndOfFrame, Wait::Seconds0, 1, "tasks"},
        {"two frames of seconds", Begin::Update, Wait::SecondsTwoFrames, 2, "tasks"},
        {"next frame from step 5", Begin::Step5, Wait::NextFrame, 1, "tasks"},
        {"next frame from the end of the frame", Begin::EndOfFrame, Wait::NextFrame, 1, "tasks"},
        {"end of frame from Update: this frame, after LateUpdate", Begin::Update, Wait::EndOfFrame, 0, "end of frame"},
        {"end of frame from step 5", Begin::Step5, Wait::EndOfFrame, 0, "end of frame"},
        {"end of frame from LateUpdate", Begin::LateUpdate, Wait::EndOfFrame, 0, "end of frame"},
        {"end of frame from the end of the frame: the next one", Begin::EndOfFrame, Wait::EndOfFrame, 1, "end of frame"},
    };
    for (const Case& c : cases) {
        // Both moments go back to frame -1, so a case whose task never ran cannot pass on the
        // values left by the one before.
        waiter->began = waiter->resumed = {};
        auto start = [this, c] {
            if (c.begin == Begin::Update) waiter->StartTask(waiter->WaitOnce(c.wait));
            if (c.begin == Begin::LateUpdate) waiter->StartTask(waiter->WaitOnce(c.wait));
            if (c.begin == Begin::Step5) waiter->StartTask(waiter->InStep5(c.wait));
            if (c.begin == Begin::EndOfFrame) waiter->StartTask(waiter->AtEndOfFrame(c.wait));
        };
        // Update and LateUpdate start it in the pass; step 5 and end-of-frame helpers are started in Update.
        if (c.begin == Begin::LateUpdate)
            first->inLate = start;
        else
            first->inUpdate = start;
        world.Frame(kDt);
        // Without clearing the hooks, the following frames would start further tasks that
        // overwrite both moments.
        first->inUpdate = first->inLate = nullptr;
        // The latest wake in the table comes two frames after the start, so four more frames leave
        // room for a late one to be noted and reported with its real frame.
        world.RunFrames(4);
        const char* beganIn = c.begin == Begin::Update       ? "update"
                              : c.begin == Begin::Step5      ? "tasks"
                              : c.begin == Begin::LateUpdate ? "late"
                                                             : "end of frame";
        // Checks the premise first: if the helper did not reach the intended phase, the resume
        // check below would be testing another case.
        EXPECT_EQ(waiter->began.phase, beganIn) << c.name;
        EXPECT_EQ(waiter->resumed, (Moment{waiter->began.frame + c.frames, c.phase})) << c.name;
    }
}

// Called between frames, so only StartTask itself can have run the first step. The start equals
// the moment taken just before the call, and the resume frame is still -1 because the task stopped
// at its wait.
TEST_F(TaskWorld, StartingRunsTheFirstStepInsideTheCall) {
    Moment before = Now();
    waiter->StartTask(waiter->WaitOnce(Wait::NextFrame));
    EXPECT_EQ(waiter->began, before);
    EXPECT_EQ(waiter->resumed.frame, -1);
}

// Every way a task ends early: it never runs again and its frame (locals) is destroyed.
TEST_F(TaskWorld, StoppedTasksNeverRunAgainAndFreeTheirFrame) {
    enum class Stop { Handle, StopAll, HideObject, HideParent, Destroy, DestroyImmediate, DestroyComponent, ItselfByHandle, ItselfByHiding };
    struct Case {
        const char* name;
        Stop how;
        bool siblingSurvives;  // the other component's task on the same object
    };
    // The last column follows the reach of each stop. A handle, StopAllTasks or destroying the
    // component touches one component, while hiding or destroying the object takes the sibling's
    // task along.
    const Case cases[] = {
        {"by handle", Stop::Handle, true},
        {"StopAllTasks stops only that component's", Stop::StopAll, true},
        {"hiding the object", Stop::HideObject, false},
        {"hiding a parent", Stop::HideParent, false},
        {"destroying the object", Stop::Destroy, false},
        {"destroying it immediately", Stop::DestroyImmediate, false},
        {"destroying only the component", Stop::DestroyComponent, true},
        {"itself, by its handle", Stop::ItselfByHandle, true},
        {"itself, by hiding its object", Stop::ItselfByHiding, false},
    };
    struct Looper : Component {
        int steps = 0, afterStop = 0;
        // The first step runs inside StartTask, before the returned handle can be stored here, so
        // a task that stops itself through this handle must do so in a later step.
        TaskHandle self;
        int stopAt = -1;
        bool hideInstead = false;
        Task Loop() {
            // The loop has no exit, so this local goes away only when the suspended frame is
            // destroyed. That makes the guard count a direct test of whether the frame was freed.
            Guard g;
            for (;;) {
                steps++;
                if (steps == stopAt) {
                    if (hideInstead)
                        gameObject()->SetActive(false);
                    else
                        StopTask(self);
                    afterStop++;  // the rest of this step still runs; it ends at the next wait
                }
                co_await NextFrame{};
            }
        }
    };
    for (const Case& c : cases) {
        // A world for each case, apart from the fixture's, so that RunningTaskCount at the end
        // counts just the two loopers made here.
        World w;
        g_liveGuards = 0;
        GameObject* parent = w.CreateGameObject("parent");
        GameObject* go = w.CreateGameObject("go", parent->transform());
        auto* looper = go->AddComponent<Looper>();
        auto* sibling = go->AddComponent<Looper>();
        const bool itself = c.how == Stop::ItselfByHandle || c.how == Stop::ItselfByHiding;
        if (itself) {
            // Step 1 runs in StartTask and steps 2 and 3 in the two frames below, so step 4 falls
            // in the first frame after the switch, where the task stops itself from inside the
            // pass.
            looper->stopAt = 4;
            looper->hideInstead = c.how == Stop::ItselfByHiding;
        }
        looper->self = looper->StartTask(looper->Loop());
        // A copy held outside the component, because the looper may be gone by the time the handle
        // is asked whether the task still runs.
        TaskHandle h = looper->self;
        TaskHandle sib = sibling->StartTask(sibling->Loop());
        w.RunFrames(2);
        ASSERT_EQ(g_liveGuards, 2) << c.name;
        // Tasks stopped from outside have taken 3 steps by now and may take no more. Those that
        // stop themselves still have their fourth to come.
        const int stepsAtStop = itself ? 4 : looper->steps;
        switch (c.how) {
            case Stop::Handle: looper->StopTask(looper->self); break;
            case Stop::StopAll: looper->StopAllTasks(); break;
            case Stop::HideObject: go->SetActive(false); break;
            case Stop::HideParent: parent->SetActive(false); break;
            case Stop::Destroy: w.Destroy(go); break;
            case Stop::DestroyImmediate: w.DestroyImmediate(go); break;
            case Stop::DestroyComponent: w.Destroy(looper); break;
            case Stop::ItselfByHandle:
            case Stop::ItselfByHiding: break;
        }
        w.RunFrames(5);
        // In the three destroy cases the looper no longer exists, so its counter must not be read.
        // The handle and the guard count below cover those cases.
        if (c.how != Stop::Destroy && c.how != Stop::DestroyImmediate && c.how != Stop::DestroyComponent) {
            EXPECT_EQ(looper->steps, stepsAtStop) << c.name;
        }
        if (itself) {
            EXPECT_EQ(looper->afterStop, 1) << c.name;
        }
        EXPECT_FALSE(h.IsRunning()) << c.name;
        EXPECT_EQ(sib.IsRunning(), c.siblingSurvives) << c.name;
        EXPECT_EQ(g_liveGuards, c.siblingSurvives ? 1 : 0) << c.name << ": the stopped frame was not destroyed";
        EXPECT_EQ(w.RunningTaskCount(), c.siblingSurvives ? 1u : 0u) << c.name;
    }
}

TEST_F(TaskWorld, ShowingAgainDoesNotResumeAndStartingWhileHiddenDoesNothing) {
    int steps = 0;
    struct Counter : Component {
        // The reference is kept in the task's frame across waits, so the counted int must outlive
        // the last resume.
        Task Count(int& n) {
            for (;;) {
                n++;
                co_await NextFrame{};
            }
        }
    };
    GameObject* go = world.CreateGameObject("c");
    auto* c = go->AddComponent<Counter>();
    c->StartTask(c->Count(steps));
    world.RunFrames(2);
    go->SetActive(false);
    go->SetActive(true);
    world.RunFrames(3);
    // One step came from StartTask and two from the first two frames. The three frames after the
    // object was shown again added none.
    EXPECT_EQ(steps, 3);
    go->SetActive(false);
    EXPECT_FALSE(c->StartTask(c->Count(steps)).IsRunning());
    EXPECT_EQ(steps, 3) << "not even the first step runs";
    // The component is switched off before its object is shown, which separates the two
    // conditions: a hidden object refuses a task, a disabled component does not.
    c->SetEnabled(false);
    go->SetActive(true);
    EXPECT_TRUE(c->StartTask(c->Count(steps)).IsRunning()) << "a switched-off component may still run tasks";
}

// Awaiting a sub-task: the parent resumes in the same frame, the same pass, as the sub-task ends.
TEST_F(TaskWorld, AwaitedSubTaskResumesTheParentInTheSameFrame) {
    std::vector<std::string> log;
    struct Nest : Component {
        std::vector<std::string>* log;
        void Note(const std::string& s) { log->push_back(s + "@" + std::to_string(Time::frameCount()) + " " + g_phase); }
        // Both waits end in the same frame: begun in frame f, the first resumes in step 5 of f + 1
        // and the second at the end of f + 1.
        Task Leaf() {
            Guard g;
            Note("leaf begins");
            co_await NextFrame{};
            co_await EndOfFrame{};
            Note("leaf ends");
        }
        // The co_return makes this a coroutine although it never suspends. It covers a sub-task
        // that is finished before its parent could wait for it, so the parent must go on within
        // the same call.
        Task Instant() {
            Note("instant");
            co_return;
        }
        Task Middle() {
            Guard g;
            co_await Leaf();
            Note("middle after leaf");
            co_await NextFrame{};
            Note("middle ends");
        }
        Task Root() {
            co_await Instant();
            Note("root after instant");
            co_await Middle();
            Note("root after middle");
        }
    };
    auto* n = world.CreateGameObject("n")->AddComponent<Nest>();
    n->log = &log;
    // The warm-up frames left "end of frame" behind, so a name of its own tells steps run inside
    // StartTask from those run in the end-of-frame pass.
    g_phase = "between";
    const int64_t f = Time::frameCount();
    TaskHandle h = n->StartTask(n->Root());
    auto at = [&](int64_t d, const char* what, const char* phase) { return std::string(what) + "@" + std::to_string(f + d) + " " + phase; };
    EXPECT_EQ(log, (std::vector<std::string>{at(0, "instant", "between"), at(0, "root after instant", "between"),
                                             at(0, "leaf begins", "between")}));
    world.RunFrames(3);
    const std::vector<std::string> want = {
        at(0, "instant", "between"),         at(0, "root after instant", "between"), at(0, "leaf begins", "between"),
        at(1, "leaf ends", "end of frame"),  at(1, "middle after leaf", "end of frame"),
        at(2, "middle ends", "tasks"),       at(2, "root after middle", "tasks")};
    EXPECT_EQ(log, want);
    EXPECT_FALSE(h.IsRunning());

    // Stopping the root frees the whole chain.
    log.clear();
    h = n->StartTask(n->Root());
    // Leaf and Middle each hold a guard, while Root and Instant have none. The count drops to 0
    // right after StopTask, with no frame run in between, so the nested frames are freed by the
    // call itself.
    EXPECT_EQ(g_liveGuards, 2);
    n->StopTask(h);
    EXPECT_EQ(g_liveGuards, 0);
    world.RunFrames(3);
    // The three notes from the second start are there, and three more frames have added nothing.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TaskWorld, WaitForAnotherTaskResumesWhenItEndsOrIsStopped) {
    struct Pair : Component {
        int done = 0;
        Task Worker(int frames) {
            for (int i = 0; i < frames; i++) co_await NextFrame{};
        }
        // Noting the frame number shows when the watcher woke, not merely that it did.
        Task Watch(TaskHandle other) {
            co_await WaitFor{other};
            done = static_cast<int>(Time::frameCount());
        }
    };
    auto* p = world.CreateGameObject("p")->AddComponent<Pair>();
    const int f = static_cast<int>(Time::frameCount());
    TaskHandle worker = p->StartTask(p->Worker(3));
    p->StartTask(p->Watch(worker));
    world.RunFrames(5);
    EXPECT_EQ(p->done, f + 3) << "the watcher comes later in the pass than the worker";

    p->done = 0;
    TaskHandle forever = p->StartTask(p->Worker(1000));
    p->StartTask(p->Watch(forever));
    world.RunFrames(2);
    // Stopped between frames, at f + 7. The expected f + 8 shows that the watcher wakes in the
    // next frame's pass and not inside StopTask.
    p->StopTask(forever);
    world.RunFrames(1);
    EXPECT_EQ(p->done, f + 8);

    p->done = 0;
    p->StartTask(p->Watch(TaskHandle{}));
    EXPECT_EQ(p->done, f + 8) << "waiting for a task that is not running does not wait";
}

// End-of-frame waits stopped, finished or hidden away must not hide later ones from the pass.
TEST_F(TaskWorld, EndOfFrameWaitsAfterOthersWereStoppedStillResume) {
    struct Eof : Component {
        int resumed = 0;
        Task Once() {
            co_await EndOfFrame{};
            resumed++;
        }
    };
    // Two dead waits are queued first, one stopped by handle and one ended by hiding the object.
    // Then each round adds a live wait and expects it to resume in that same frame.
    GameObject* go = world.CreateGameObject("eof");
    auto* e = go->AddComponent<Eof>();
    TaskHandle stopped = e->StartTask(e->Once());
    e->StopTask(stopped);
    e->StartTask(e->Once());
    go->SetActive(false);
    go->SetActive(true);
    world.Frame(kDt);
    EXPECT_EQ(e->resumed, 0);
    for (int i = 0; i < 3; i++) {
        e->StartTask(e->Once());
        world.Frame(kDt);
        EXPECT_EQ(e->resumed, i + 1);
    }
}

// Waits of several lengths started together, under frame lengths that do and do not divide them:
// each wakes on the first frame the rule allows (worked out here from the frames' clock alone)
// and tasks woken in the same frame run in the order they were started.
TEST_F(TaskWorld, TimedAndConditionWaitsWakeOnTheirFrameInStartOrder) {
    struct Log : Component {
        std::vector<std::pair<int64_t, std::string>> woke;
        void Mark(const char* who) { woke.emplace_back(Time::frameCount(), who); }
        Task Once(double s) {
            co_await Seconds(s);
            Mark("once");
        }
        Task Repeat(double s, int n) {
            for (int i = 0; i < n; i++) {
                co_await Seconds(s);
                Mark("repeat");
            }
        }
        // Checks the clock once a frame, beginning inside StartTask, so it wakes in the first
        // frame whose time has reached the tick, the same rule a timed wait follows.
        Task Until(int64_t tick) {
            while (Time::ticks() < tick) co_await NextFrame{};
            Mark("until");
        }
        Task After(TaskHandle other) {
            co_await WaitFor{other};
            Mark("after");
        }
    };
    struct Case {
        const char* name;
        std::vector<float> frames;  // repeated until the run is long enough
    };
    const Case cases[] = {
        {"sixtieths", {1 / 60.0f}},
        {"thirtieths", {1 / 30.0f}},
        {"frames longer than the short period", {0.07f}},
        {"uneven frames", {1 / 60.0f, 0.05f, 0.013f}},
    };
    const double once = 0.1, period = 0.05;
    const int repeats = 4;
    for (const Case& c : cases) {
        auto* log = world.CreateGameObject(c.name)->AddComponent<Log>();
        // The clock and frame count carry on from one case to the next, so all expectations are
        // offsets from here.
        const int64_t f0 = Time::frameCount(), t0 = Time::ticks();
        const int64_t untilTick = t0 + Time::ToTicks(0.12);
        TaskHandle first = log->StartTask(log->Once(once));
        log->StartTask(log->Repeat(period, repeats));
        log->StartTask(log->Until(untilTick));
        log->StartTask(log->After(first));
        std::vector<int64_t> ticks{t0};  // the clock after each frame since the start
        // Half a second is well past the latest expected wake, about 0.28 s with 0.07 s frames.
        // The search below has no bound of its own and relies on the recorded clock reaching every
        // due time.
        for (size_t i = 0; Time::ticks() < t0 + Time::ToTicks(0.5); i++) {
            world.Frame(c.frames[i % c.frames.size()]);
            ticks.push_back(Time::ticks());
        }
        // The first frame after `from` whose clock has reached `due`.
        auto wakes = [&](size_t from, int64_t due) {
            // The search starts one frame on, because a wait does not end in the pass it began in
            // even when its time is already due.
            size_t f = from + 1;
            while (ticks[f] < due) f++;
            return f;
        };
        std::vector<std::pair<int64_t, std::string>> want;
        const size_t onceFrame = wakes(0, t0 + Time::ToTicks(once));
        want.emplace_back(f0 + onceFrame, "once");
        size_t at = 0;
        int64_t due = t0;
        for (int i = 0; i < repeats; i++) {
            // Each period starts where the last was due, but never owes time already past.
            due = std::max(due + Time::ToTicks(period), ticks[at]);
            at = wakes(at, due);
            want.emplace_back(f0 + at, "repeat");
        }
        want.emplace_back(f0 + wakes(0, untilTick), "until");
        want.emplace_back(f0 + onceFrame, "after");
        // The entries were added in the order the tasks were started, and a stable sort by frame
        // keeps that order among equal frames. With 0.07 s frames all four tasks wake in frame 2:
        // once, repeat, until, after.
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first < b.first; });
        EXPECT_EQ(log->woke, want) << c.name;
    }
}
