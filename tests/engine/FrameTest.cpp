// The frame order and component lifecycle that every timing rule of the game relies on.
#include <gtest/gtest.h>

#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Records lifecycle calls and task resumptions as strings in one shared log, then compares the log
// with the exact order expected. Recorder writes a tagged entry per callback, and TaskUser mixes
// its task's steps with its own Update and LateUpdate. The log is global and outlives each test,
// so the fixture empties it first, and tests clear it again just before the frames they examine.
// Other tests read the clock, task handles or object references instead of the log.
std::vector<std::string> g_log;

struct Recorder : Component {
    std::string tag;
    // Runs inside AddComponent, before the caller can set the tag, so the entry is just ".Awake".
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void FixedUpdate() override { g_log.push_back(tag + ".FixedUpdate"); }
    void Update() override { g_log.push_back(tag + ".Update"); }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

struct TaskUser : Component {
    // The part before the first co_await runs inside StartTask. The frame numbers in the later
    // entries show which frame resumed each wait.
    Task Waits() {
        g_log.push_back("task.begin");
        co_await NextFrame{};
        g_log.push_back("task.nextframe@" + std::to_string(Time::frameCount()));
        co_await EndOfFrame{};
        g_log.push_back("task.eof@" + std::to_string(Time::frameCount()));
    }
    void Update() override { g_log.push_back("user.Update"); }
    void LateUpdate() override { g_log.push_back("user.LateUpdate"); }
};

struct FrameTest : ::testing::Test {
    World world;
    void SetUp() override { g_log.clear(); }
};

}  // namespace

TEST_F(FrameTest, LifecycleOrderWithinFrames) {
    GameObject* go = world.CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>();
    r->tag = "a";
    // Created during play: Awake and OnEnable run inside the call (with an empty tag here).
    ASSERT_EQ(g_log.size(), 2u);
    g_log.clear();
    // The order of a frame shows here: the fixed step is due before Start has run, and a component
    // that has not started gets no FixedUpdate.
    world.Frame(0.02f);  // exactly one fixed step
    std::vector<std::string> want = {"a.Start", "a.Update", "a.LateUpdate"};
    EXPECT_EQ(g_log, want) << "the first fixed step comes before Start, so it is skipped";
    g_log.clear();
    world.Frame(0.02f);
    want = {"a.FixedUpdate", "a.Update", "a.LateUpdate"};
    EXPECT_EQ(g_log, want);
    g_log.clear();
    world.Destroy(go);
    EXPECT_TRUE(g_log.empty()) << "destroy waits for the end of the frame";
    // A zero-length frame adds no game time, so no fixed step comes due, yet the removal at the
    // end of the frame still happens.
    world.Frame(0.0f);
    // An object marked for removal gets no more per-frame calls; it goes at the end of the frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(FrameTest, FixedStepsCappedAfterHitch) {
    // The frame is clipped to 0.1 s before fixed steps are counted; unclipped, 5 s would ask for
    // 250 steps.
    world.Frame(5.0f);  // a stalled frame
    EXPECT_EQ(Time::fixedStepCount(), 5) << "0.1 s cap / 0.02 s step";
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
}

TEST_F(FrameTest, FixedStepsDoNotDriftAt60Fps) {
    // 600 frames at 60 per second are 10 s, and 10 / 0.02 = 500 steps. Rounding that built up from
    // frame to frame could lose or add one.
    world.RunFrames(600);
    EXPECT_EQ(Time::fixedStepCount(), 500);
}

TEST_F(FrameTest, TaskRunsAtOnceThenNextFrameThenEndOfFrame) {
    GameObject* go = world.CreateGameObject("t");
    auto* u = go->AddComponent<TaskUser>();
    // Gets Start out of the way and brings the frame count to 1, so the task started next resumes
    // in frame 2.
    world.Frame(1 / 60.f);  // frame 1: Start
    g_log.clear();
    TaskHandle h = u->StartTask(u->Waits());
    EXPECT_EQ(g_log, (std::vector<std::string>{"task.begin"}));
    EXPECT_TRUE(h.IsRunning());
    world.Frame(1 / 60.f);  // frame 2
    // A NextFrame wait resumes between Update and LateUpdate. The EndOfFrame wait begun there ends
    // in the same frame, after LateUpdate.
    std::vector<std::string> want = {"task.begin", "user.Update", "task.nextframe@2", "user.LateUpdate", "task.eof@2"};
    EXPECT_EQ(g_log, want);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(FrameTest, HidingStopsTasksForGoodAndDisablingDoesNot) {
    GameObject* go = world.CreateGameObject("t");
    auto* u = go->AddComponent<TaskUser>();
    TaskHandle h = u->StartTask(u->Waits());
    u->SetEnabled(false);
    EXPECT_TRUE(h.IsRunning()) << "switching a component off stops only its per-frame calls";
    go->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    // Showing the object again does not revive the old task; the frames that follow would give it
    // time to resume if it could.
    go->SetActive(true);
    world.RunFrames(3);
    EXPECT_FALSE(h.IsRunning());
    go->SetActive(false);
    // The object is hidden at this point, so the handle must already read as finished when
    // StartTask returns.
    TaskHandle h2 = u->StartTask(u->Waits());
    EXPECT_FALSE(h2.IsRunning()) << "a task started on a hidden object does nothing";
}

TEST(SecondsWait, ResumesOnFirstFrameAtOrPastTheDelay) {
    struct Case {
        double seconds;
        int64_t frames;
    };
    // At 60 frames per second 0.25 s is 15 frames and 0.1 s is 6. A wait of zero still gives up
    // control and resumes one frame later.
    for (Case c : {Case{0.0, 1}, Case{0.1, 6}, Case{0.5, 30}, Case{1.0, 60}, Case{0.25, 15}}) {
        World world;
        GameObject* go = world.CreateGameObject("t");
        struct W : Component {
            // Stays -1 if the task never resumes, which no case expects.
            int64_t resumedAt = -1;
            Task Run(double s) {
                // Read inside StartTask, after one frame has run, so a 0.5 s wait that ends in
                // frame 31 gives 31 - 1 = 30.
                int64_t f0 = Time::frameCount();
                co_await Seconds(s);
                resumedAt = Time::frameCount() - f0;
            }
        };
        auto* w = go->AddComponent<W>();
        world.Frame(1 / 60.f);
        w->StartTask(w->Run(c.seconds));
        // The longest wait needs 60 frames, so 100 leaves room for a late resumption to show as a
        // wrong count.
        world.RunFrames(100);
        EXPECT_EQ(w->resumedAt, c.frames) << c.seconds << " s";
    }
}

TEST(Handles, ReadEmptyAfterDestroy) {
    World world;
    GameObject* go = world.CreateGameObject("x");
    auto* r = go->AddComponent<Recorder>();
    Ref<GameObject> gref = go;
    Ref<Recorder> cref = r;
    // Only marks the object; both references go empty once the next frame has ended.
    world.Destroy(go);
    EXPECT_TRUE(gref) << "still there until the end of the frame";
    world.Frame(1 / 60.f);
    EXPECT_FALSE(gref);
    EXPECT_FALSE(cref);
    // A reference that knew only the slot could now point at this new object, so the old one is
    // checked again after the creation.
    GameObject* other = world.CreateGameObject("y");  // may reuse the slot
    EXPECT_FALSE(gref);
    EXPECT_NE(gref.Get(), other);
}

// A removed tree says goodbye parent first, depth first: each child's subtree before the next child.
TEST_F(FrameTest, DestroyedTreeEndsParentsFirstDepthFirst) {
    // Sets the tag after AddComponent, so Awake and OnEnable are logged untagged; the log is
    // cleared before the entries that matter.
    auto add = [&](const char* tag, GameObject* parent) {
        GameObject* go = world.CreateGameObject(tag, parent ? parent->transform() : nullptr);
        go->AddComponent<Recorder>()->tag = tag;
        return go;
    };
    GameObject* root = add("root", nullptr);
    GameObject* a = add("a", root);
    add("a1", a);
    add("a2", add("a1'", a));  // a's second child has a child of its own
    add("b", root);
    // Lets the components start before the tree is doomed, with no game time passing.
    world.Frame(0.0f);
    world.Destroy(root);
    g_log.clear();
    world.Frame(0.0f);
    // Only the goodbyes: the children still had their Update in the frame the root was doomed.
    std::erase_if(g_log, [](const std::string& s) { return s.find(".OnD") == std::string::npos; });
    std::vector<std::string> want;
    // Going level by level would put b right after a. Here a's whole subtree, down to a2 under
    // a1', comes before b, and each object's two calls stay together before its children's.
    for (const char* t : {"root", "a", "a1", "a1'", "a2", "b"}) {
        want.push_back(std::string(t) + ".OnDisable");
        want.push_back(std::string(t) + ".OnDestroy");
    }
    EXPECT_EQ(g_log, want);
}
