// Callback order within a frame and across fixed steps, snapshot passes, and components that come
// up late (hidden at load, shown later).
#include <gtest/gtest.h>

#include <utility>

#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Records each lifecycle callback as a line of text in g_log and compares the lines with the
// expected order. Probe writes the lines and then runs optional hooks, through which a test can
// destroy, show or create things in the middle of a pass. AddProbe and NewProbe set the tag while
// the world is loading, so that even the Awake line carries it. The log is shared by all the tests
// and worlds, and so it is cleared before each stretch being measured.
constexpr float kDt = 1.0f / 60.0f;
std::vector<std::string> g_log;
void Log(std::string s) { g_log.push_back(std::move(s)); }

struct Probe : Component {
    std::string tag;
    bool stamp = false;  // add "@frame" to the entries
    // Each hook runs after its own callback has been logged, so lines caused by the hook follow
    // the line of the probe that caused them.
    std::function<void()> onFixed, onUpdate, onLate;
    // Gives "A.Update", or "H.Start@4" with the stamp on. The tag is read at the time of the call,
    // so a probe that wakes before its tag is set logs ".Awake".
    void Note(const char* what) { Log(tag + "." + what + (stamp ? "@" + std::to_string(Time::frameCount()) : "")); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixed) onFixed();
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLate) onLate();
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Runs fn when the next frame's task step resumes it, after Update and before the delayed
    // calls. The coroutine keeps its own copy of fn while it is suspended.
    Task Step5Then(std::function<void()> fn) {
        co_await NextFrame{};
        fn();
    }
    // The same for the end of the frame, after rendering and before queued objects are removed.
    Task EndOfFrameThen(std::function<void()> fn) {
        co_await EndOfFrame{};
        fn();
    }
};

struct PhysicsLog : WorldSystem {
    explicit PhysicsLog(World&) {}
    void PhysicsStep() override { Log("physics"); }
    void FrameStep(float) override { Log("systems"); }
};

// Adds a probe with its tag set before Awake runs.
Probe* AddProbe(World& w, GameObject* go, const std::string& tag) {
    // Loading holds Awake back until EndLoad, which leaves room to set the tag in between.
    w.BeginLoad();
    auto* p = go->AddComponent<Probe>();
    p->tag = tag;
    w.EndLoad();
    return p;
}
Probe* NewProbe(World& w, const std::string& tag, Transform* parent = nullptr) {
    return AddProbe(w, w.CreateGameObject(tag, parent), tag);
}

struct LifecycleTest : ::testing::Test {
    World world;
    void SetUp() override { g_log.clear(); }
};

}  // namespace

TEST_F(LifecycleTest, OneFrameInOrderAcrossTwoFixedSteps) {
    // Asking for the system is what puts it in the world, so the returned reference is not needed.
    world.GetSystem<PhysicsLog>();
    Probe* a = NewProbe(world, "A");
    NewProbe(world, "B");
    Probe* c = NewProbe(world, "C");
    world.onInput = [] { Log("input"); };
    world.onRender = [] { Log("render"); };
    world.onFrameEnd = [] { Log("end"); };
    world.Frame(kDt);  // Start; 16.7 ms in the accumulator
    g_log.clear();

    a->StartTask(a->Step5Then([] { Log("task"); }));
    // Started before the tween and the delayed call, yet logged after them, since the place in the
    // frame decides and not the order of the requests.
    a->StartTask(a->EndOfFrameThen([] { Log("end-of-frame task"); }));
    a->Invoke("Later", 0, [] { Log("invoke"); });
    Tweens::Move(a->transform(), Vec3(1), 1.0f).OnUpdate([] { Log("tween"); });
    // Queued, not immediate: C is left out of the passes at once, but its OnDisable and OnDestroy
    // come after the end-of-frame tasks.
    world.Destroy(c->gameObject());
    world.Frame(0.04f);  // 56.7 ms: two fixed steps

    // Each fixed step calls all the components first and physics after them, and both steps finish
    // before the first Update.
    const std::vector<std::string> want = {
        "input",   "A.FixedUpdate", "B.FixedUpdate", "physics",      "A.FixedUpdate", "B.FixedUpdate",
        "physics", "A.Update",      "B.Update",      "task",         "invoke",        "systems",
        "tween",   "A.LateUpdate",  "B.LateUpdate",  "render",       "end-of-frame task",
        "C.OnDisable", "C.OnDestroy", "end"};
    EXPECT_EQ(g_log, want) << "C is marked for removal: no more per-frame calls, gone at the end";
}

TEST_F(LifecycleTest, FixedStepsPerFrameFromTheAccumulator) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::vector<int64_t> steps;
    };
    // Steps are 20 ms. At 60 fps the accumulator holds 16.7 ms after the first frame, too little
    // for a step, then 33.3 ms, which gives one step and leaves 13.3. A 50 ms frame gives 2 steps
    // and carries 10 ms, so the next has 60 ms and gives 3. A 500 ms frame would give 25 but stops
    // at 5, and the rest is dropped, since the following frame runs none.
    const Case cases[] = {
        {"60 fps: the first frame has none, then one each", {kDt, kDt, kDt, kDt, kDt, kDt}, {0, 1, 1, 1, 1, 1}},
        {"exact fixed step", {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
        {"long frames carry the remainder", {0.05f, 0.05f}, {2, 3}},
        {"a hitch is capped", {0.5f, kDt}, {5, 0}},
        {"a zero frame runs none", {0.0f, 0.01f, 0.01f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        World w;
        int fixedCalls = 0;
        bool inStep = true;
        NewProbe(w, "p")->onFixed = [&] {
            fixedCalls++;
            // Accumulates with &&, so a single call made outside a fixed step leaves it false for
            // good.
            inStep = inStep && Time::inFixedStep();
        };
        std::vector<int64_t> got;
        for (float dt : c.frames) {
            // The difference around Frame gives the steps of this frame alone.
            const int64_t before = Time::fixedStepCount();
            w.Frame(dt);
            got.push_back(Time::fixedStepCount() - before);
        }
        EXPECT_EQ(got, c.steps) << c.name;
        // The first frame's steps come before Start, so they reach no component.
        EXPECT_EQ(fixedCalls, Time::fixedStepCount() - c.steps[0]) << c.name;
        EXPECT_TRUE(inStep) << c.name;
        EXPECT_FALSE(Time::inFixedStep()) << c.name;
    }
}

// A pass runs over the components present when it began: one added joins next frame (Start first),
// one removed during the pass is skipped, and the others each run exactly once.
TEST_F(LifecycleTest, PassesRunOverASnapshot) {
    struct Case {
        const char* name;
        int killer;  // index into A B C E whose Update removes
        int victim;
        std::vector<std::string> want;  // this frame's Update and LateUpdate calls
    };
    // When C removes A, A.Update has already run, so A is missing only from the LateUpdate pass. D
    // is expected in none of these lists, because it was created after the pass began.
    const Case cases[] = {
        {"a later one removed", 0, 1, {"A.Update", "C.Update", "E.Update", "A.LateUpdate", "C.LateUpdate", "E.LateUpdate"}},
        {"an earlier one removed", 2, 0, {"A.Update", "B.Update", "C.Update", "E.Update", "B.LateUpdate", "C.LateUpdate", "E.LateUpdate"}},
        {"itself removed", 1, 1, {"A.Update", "B.Update", "C.Update", "E.Update", "A.LateUpdate", "C.LateUpdate", "E.LateUpdate"}},
    };
    for (const Case& c : cases) {
        World w;
        std::vector<Probe*> p = {NewProbe(w, "A"), NewProbe(w, "B"), NewProbe(w, "C"), NewProbe(w, "E")};
        w.Frame(kDt);
        g_log.clear();
        // Fetched in advance, so the hook does not need to go through the probe, which is
        // destroyed along with its object.
        GameObject* victim = p[c.victim]->gameObject();
        p[c.killer]->onUpdate = [&w, victim, once = true]() mutable {
            // The hook is called again in the next frame, when the victim no longer exists, so it
            // must act just once.
            if (!std::exchange(once, false)) return;
            w.DestroyImmediate(victim);
            AddProbe(w, w.CreateGameObject("D"), "D");  // a replacement, as a spawner would
        };
        w.Frame(kDt);
        std::vector<std::string> got;
        for (const std::string& e : g_log)
            if (e.find("Update") != std::string::npos && e.find("Fixed") == std::string::npos) got.push_back(e);
        EXPECT_EQ(got, c.want) << c.name;
        g_log.clear();
        w.Frame(kDt);
        auto start = std::find(g_log.begin(), g_log.end(), "D.Start");
        auto firstUpdate = std::find_if(g_log.begin(), g_log.end(), [](const std::string& e) {
            // Matches a one-letter tag followed by the 7 characters of ".Update". LateUpdate lines
            // are longer and do not match.
            return e.size() == 8 && e.compare(1, 7, ".Update") == 0;
        });
        // If D.Start were missing, start would be the end of the log and the comparison would
        // fail.
        EXPECT_LT(start, firstUpdate) << c.name << ": joins next frame, Start before the Update pass";
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "D.Update"), 1) << c.name;
    }
}

// Removing an object immediately from a Start must not touch it later in the same start pass.
TEST_F(LifecycleTest, ImmediateDestroyDuringTheStartPass) {
    // Needs no tag or log. Its sole effect is to remove the victim while the world is going
    // through the components that wait for Start.
    struct Killer : Component {
        GameObject* victim = nullptr;
        void Start() override { World::Current().DestroyImmediate(victim); }
    };
    // Created first, so its Start comes ahead of those of V and L.
    auto* killer = world.CreateGameObject("K")->AddComponent<Killer>();
    Probe* victim = NewProbe(world, "V");
    NewProbe(world, "L");
    // Can be set after creation, because Start waits for the first frame.
    killer->victim = victim->gameObject();
    world.Frame(kDt);
    // V is taken down without ever getting Start, and L, which comes after it in the pass, still
    // gets its own. There is no FixedUpdate, as 16.7 ms is less than one step.
    const std::vector<std::string> want = {"V.Awake",     "V.OnEnable", "L.Awake",  "L.OnEnable",
                                           "V.OnDisable", "V.OnDestroy", "L.Start", "L.Update", "L.LateUpdate"};
    EXPECT_EQ(g_log, want);
}

// A component queued for destroy still gets its OnDestroy, once, when another object is removed
// before the queue is flushed (removal compacts the lists it sits in).
TEST_F(LifecycleTest, QueuedComponentDestroySurvivesAnotherObjectsRemoval) {
    for (const bool immediate : {true, false}) {
        World w;
        g_log.clear();
        // Created first so that its Update, which does the removing, runs before those of the
        // other probes.
        Probe* driver = NewProbe(w, "D");
        GameObject* a = w.CreateGameObject("A");
        Probe* queued = AddProbe(w, a, "Q");
        AddProbe(w, a, "K");  // stays on A
        Probe* other = NewProbe(w, "B");
        w.Frame(kDt);
        g_log.clear();
        bool done = false;
        driver->onUpdate = [&, immediate] {
            // Returns the old value, so the removal happens in the first Update and is skipped in
            // the second frame.
            if (std::exchange(done, true)) return;
            // Given a component, not an object, so Q goes while A and its other probe stay.
            World::Current().Destroy(queued);
            if (immediate) World::Current().DestroyImmediate(other->gameObject());
            else World::Current().Destroy(other->gameObject());
        };
        w.Frame(kDt);
        // A second frame would bring to light an OnDestroy that is delivered twice or a frame
        // late.
        w.Frame(kDt);
        const char* how = immediate ? "removed at once" : "removed at the flush";
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Q.OnDestroy"), 1) << how;
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "B.OnDestroy"), 1) << how;
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "K.OnDestroy"), 0) << how;
        // Q was added first, so getting K here shows that Q has left the object.
        EXPECT_EQ(a->GetComponent<Probe>()->tag, "K") << how;
        // K sits in the same lists as Q, so it must not be lost when they are compacted.
        EXPECT_GT(std::count(g_log.begin(), g_log.end(), "K.Update"), 0) << how;
    }
}

// Components on an object hidden at load come up when it is first shown, and get Start before
// any per-frame call. Shown before the frame's start pass: Start in that frame; later: the next.
TEST_F(LifecycleTest, HiddenAtLoadComesUpWhenShownWithStartFirst) {
    enum class Where { BetweenFrames, FixedUpdate, Update, Step5, LateUpdate, EndOfFrame, ParentShown, EnabledLater };
    struct Case {
        const char* name;
        Where where;
        int startDelay;  // frames after the one it is shown in (between frames: the one before)
    };
    // Fixed steps come before the frame's start pass, so showing there leads to Start in the same
    // frame. The other moments fall after that pass or between frames, so Start comes one frame
    // later.
    const Case cases[] = {
        {"shown between frames", Where::BetweenFrames, 1},
        {"shown in FixedUpdate", Where::FixedUpdate, 0},
        {"shown in Update", Where::Update, 1},
        {"shown by a task in step 5", Where::Step5, 1},
        {"shown in LateUpdate", Where::LateUpdate, 1},
        {"shown at the end of the frame", Where::EndOfFrame, 1},
        {"its hidden parent is shown", Where::ParentShown, 1},
        {"disabled at load, enabled later", Where::EnabledLater, 1},
    };
    for (const Case& c : cases) {
        World w;
        g_log.clear();
        w.BeginLoad();
        GameObject* parent = w.CreateGameObject("P");
        GameObject* hidden = w.CreateGameObject("H", parent->transform());
        // Three ways to be held back: a hidden parent, the object itself hidden, or an active
        // object whose component is switched off.
        if (c.where == Where::ParentShown)
            parent->SetActive(false);
        else if (c.where != Where::EnabledLater)
            hidden->SetActive(false);
        auto* h = hidden->AddComponent<Probe>();
        h->tag = "H";
        h->stamp = true;
        // The object is active, so Awake still runs at load. What is held back is OnEnable, and
        // everything after it.
        if (c.where == Where::EnabledLater) h->SetEnabled(false);
        auto* shower = w.CreateGameObject("S")->AddComponent<Probe>();
        w.EndLoad();
        int64_t shownAt = -1;
        // The hooks fire in each frame, so the first call alone counts, and its frame number is
        // kept. The locals are captured by reference, so copies stored in hooks and tasks update
        // the same shownAt.
        auto show = [&] {
            if (shownAt >= 0) return;
            shownAt = Time::frameCount();
            if (c.where == Where::ParentShown)
                parent->SetActive(true);
            else if (c.where == Where::EnabledLater)
                h->SetEnabled(true);
            else
                hidden->SetActive(true);
        };
        auto calls = [] {
            std::vector<std::string> seen;
            for (const std::string& e : g_log)
                if (e.rfind("H.", 0) == 0) seen.push_back(e);
            return seen;
        };
        // Gives the shower time to get its own Start, so its hooks will be called in the frames
        // that follow.
        w.RunFrames(3);
        const bool awokeAtLoad = c.where == Where::EnabledLater;
        // The world has not run a frame at EndLoad, hence @0. OnEnable must be absent, as the
        // component is still disabled.
        EXPECT_EQ(calls(), awokeAtLoad ? std::vector<std::string>{"H.Awake@0"} : std::vector<std::string>{}) << c.name;
        g_log.clear();
        switch (c.where) {
            case Where::BetweenFrames:
            case Where::ParentShown:
            case Where::EnabledLater:
                show();
                break;
            case Where::FixedUpdate:
                shower->onFixed = show;
                break;
            case Where::Update:
                shower->onUpdate = show;
                break;
            case Where::LateUpdate:
                shower->onLate = show;
                break;
            case Where::Step5:
                // Started between frames, so the task resumes, and shows the object, in the very
                // next frame.
                shower->StartTask(shower->Step5Then(show));
                break;
            case Where::EndOfFrame:
                shower->StartTask(shower->EndOfFrameThen(show));
                break;
        }
        w.RunFrames(3);
        std::vector<std::string> seen = calls();
        // Shown between frames after 3 frames, shownAt is 3, so Awake and OnEnable carry @3 and
        // Start and Update @4. Shown in the next frame's FixedUpdate, all four carry @4.
        const std::string s = std::to_string(shownAt), f = std::to_string(shownAt + c.startDelay);
        std::vector<std::string> want = {"H.Awake@" + s, "H.OnEnable@" + s, "H.Start@" + f, "H.Update@" + f};
        // For the component enabled later, Awake was already logged at load and must not come
        // again.
        if (awokeAtLoad) want.erase(want.begin());
        ASSERT_GE(seen.size(), want.size()) << c.name;
        // The frames after that add more lines. Comparing the first ones is enough to prove that
        // no per-frame call came before Start.
        seen.resize(want.size());
        EXPECT_EQ(seen, want) << c.name;
    }
}

// Objects created during play come up inside the creation call; during load, at EndLoad in order.
TEST_F(LifecycleTest, ComingUpDuringPlayAndAtEndLoad) {
    world.BeginLoad();
    GameObject* go = world.CreateGameObject("x");
    auto* p1 = go->AddComponent<Probe>();
    auto* p2 = go->AddComponent<Probe>();
    // The tags are set while still loading, so they already show in the Awake lines.
    p1->tag = "1";
    p2->tag = "2";
    EXPECT_TRUE(g_log.empty()) << "nothing comes up while loading";
    world.EndLoad();
    // Each component gets both calls before the next one gets its first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1.Awake", "1.OnEnable", "2.Awake", "2.OnEnable"}));
    g_log.clear();
    // Outside of loading, Awake and OnEnable run before AddComponent returns, so the tag is still
    // empty in the two lines.
    go->AddComponent<Probe>();
    EXPECT_EQ(g_log, (std::vector<std::string>{".Awake", ".OnEnable"}));
}
