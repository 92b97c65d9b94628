// Animation state machines: transitions, triggers, clip events, layer weights and scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Animator.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;

namespace {

// Receives clip events on the same object as the Animator and keeps them in arrival order. It is a
// plain Component, so tests can also add it to an object loaded from a scene.
struct EventLog : Component, AnimationEventReceiver {
    std::vector<std::pair<std::string, int64_t>> got;  // event, frame
    // Stamps the event with the engine's global frame count, not with clip time. The frame lists
    // the tests expect start at 1 for a new World, even when one test builds several Worlds in
    // turn.
    void OnAnimationEvent(const std::string& name) override { got.emplace_back(name, Time::frameCount()); }
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& g : got) n += g.first == name;
        return n;
    }
    // Keeps duplicates: two firings in one frame give that frame number twice, so comparing the
    // whole list also catches an event that fires too often.
    std::vector<int64_t> Frames(const std::string& name) const {
        std::vector<int64_t> f;
        for (auto& g : got)
            if (g.first == name) f.push_back(g.second);
        return f;
    }
};

// Registered so objects carrying it can be copied.
const bool kLogRegistered = (TypeRegistry::Get().Register<EventLog>("TestAnimationEventLog"), true);

// The default is a float for each parameter kind. It is what a copied Animator starts from,
// whatever value was set on the source.
AnimatorParameter Param(std::string name, AnimatorParameterType type, float def = 0) { return {std::move(name), type, def}; }

// Builds a state with no transitions or events; callers add those to the returned value before
// storing it in a layer. The length is in seconds and the clip loops unless told otherwise.
AnimatorState State(std::string name, float length, bool loop = true) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip.length = length;
    s.clip.loop = loop;
    return s;
}

// Sets just the target and the conditions. Exit time, duration and canTransitionToSelf keep their
// defaults, and tests that need a fade or a self-restart change them later through EditController.
AnimatorTransition To(std::string to, std::vector<AnimatorCondition> conds) {
    AnimatorTransition t;
    t.to = std::move(to);
    t.conditions = std::move(conds);
    return t;
}

// The Make functions build their animator on go and leave its recorder in log. Tests that use a
// local World must point go at an object of that world before calling them. Both pointers then
// refer to that world and must not be used once it is gone.
struct AnimatorTest : ::testing::Test {
    World world;
    // Declared after world because members are initialized in declaration order and this one calls
    // into the world.
    GameObject* go = world.CreateGameObject("Figure");
    EventLog* log = nullptr;

    // Idle <-> Walk on "movementState"; any state -> Hurt on the "Hit" trigger; Hurt plays once
    // (0.5 s) and goes back to Idle at its end.
    Animator* MakeFigure() {
        auto* a = go->AddComponent<Animator>();
        a->EditController().parameters = {Param("movementState", AnimatorParameterType::Int),
                                    Param("Hit", AnimatorParameterType::Trigger)};
        AnimatorLayer base;
        base.name = "Base";
        AnimatorState idle = State("Idle", 1), walk = State("Walk", 1), hurt = State("Hurt", 0.5f, false);
        // Equality rather than a range: a movementState of 2 satisfies neither transition, so the
        // figure stays in Idle. The test of threshold edits depends on that.
        idle.transitions = {To("Walk", {{"movementState", AnimatorConditionMode::Equals, 1}})};
        walk.transitions = {To("Idle", {{"movementState", AnimatorConditionMode::Equals, 0}})};
        AnimatorTransition back;
        back.to = "Idle";
        back.hasExitTime = true;
        // Counted in clip lengths, not seconds: 1 means one full pass, which for Hurt is 1 x 0.5 s
        // = 0.5 s. With no conditions on this transition, the elapsed time alone ends the state.
        back.exitTime = 1;
        hurt.transitions = {back};
        // The order matters to the tests: they reach Idle as states[0], and the layer, given no
        // default state here, begins in it.
        base.states = {idle, walk, hurt};
        // canTransitionToSelf is left at its default, which keeps a Hit set during Hurt waiting
        // instead of restarting Hurt.
        base.anyStateTransitions = {To("Hurt", {{"Hit", AnimatorConditionMode::If, 0}})};
        a->EditController().layers = {base};
        log = go->AddComponent<EventLog>();
        return a;
    }

    // One looping 1 s "Work" clip with events at 0 and 0.25 s, its speed from "workSpeed".
    Animator* MakeWorker(float workSpeed) {
        auto* a = go->AddComponent<Animator>();
        a->EditController().parameters = {Param("workSpeed", AnimatorParameterType::Float, 1)};
        AnimatorLayer base;
        AnimatorState work = State("Work", 1);
        work.speedParameter = "workSpeed";
        // Cut is listed first although Lift comes earlier in the clip. Tests edit events[0] as
        // Cut, so the order must stay; it also shows that events need not be sorted by time.
        work.clip.events = {{"Cut", 0.25f}, {"Lift", 0}};
        base.states = {work};
        a->EditController().layers = {base};
        // Overrides the declared default of 1. The value multiplies the frame time: at 2, a 1/60 s
        // frame moves the clip by 1/30 s.
        a->SetFloat("workSpeed", workSpeed);
        log = go->AddComponent<EventLog>();
        return a;
    }
};

// Gives an empty string when the layer has no current state, so a comparison fails cleanly instead
// of following a null pointer. During a cross-fade it names the state being entered, not the one
// being left.
std::string StateName(const Animator* a, int layer = 0) {
    auto info = a->GetCurrentAnimatorStateInfo(layer);
    return info.state ? info.state->name : "";
}

}  // namespace

TEST_F(AnimatorTest, ParameterConditionsDriveTransitions) {
    Animator* a = MakeFigure();
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Idle");
    a->SetInteger("movementState", 1);
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Walk");
    world.RunFrames(10);
    EXPECT_EQ(StateName(a), "Walk") << "a condition that keeps holding does not restart the state";
    // The frame that takes the transition already advances Walk, so 1 + 10 frames of 1/60 s have
    // passed in the 1 s clip. A restart would have left a smaller value.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 11 / 60.0, 1e-6);
    a->SetInteger("movementState", 0);
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesIt) {
    Animator* a = MakeFigure();
    a->SetTrigger("Hit");
    a->SetTrigger("Hit");  // setting twice is still one trigger
    EXPECT_TRUE(a->GetBool("Hit"));
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Hurt");
    EXPECT_FALSE(a->GetBool("Hit")) << "taking the transition consumes the trigger";
    // Hurt has now run about 0.017 + 0.45 = 0.467 s of its 0.5 s. The next 0.1 s carries it past
    // the end.
    world.RunSeconds(0.45);
    EXPECT_EQ(StateName(a), "Hurt") << "consumed: the any-state transition does not fire again";
    world.RunSeconds(0.1);
    EXPECT_EQ(StateName(a), "Idle") << "a played-out one-shot leaves by its exit time";

    // A trigger no transition can take stays set until one can: here Hurt cannot restart itself.
    a->SetTrigger("Hit");
    world.Frame(1 / 60.0f);
    ASSERT_EQ(StateName(a), "Hurt");
    a->SetTrigger("Hit");
    world.RunSeconds(0.3);
    EXPECT_TRUE(a->GetBool("Hit"));
    // Without this reset the waiting trigger would send the figure back into Hurt as soon as it
    // returned to Idle. Hurt would still be playing at the check below, because 0.5 s more takes
    // the total to about 0.82 s and a second Hurt would last until about 1 s.
    a->ResetTrigger("Hit");
    world.RunSeconds(0.5);
    EXPECT_EQ(StateName(a), "Idle");
    EXPECT_FALSE(a->GetBool("Hit"));
}

TEST_F(AnimatorTest, AnyStateTransitionToSelfRestartsOnlyWhenAllowed) {
    Animator* a = MakeFigure();
    // Changed on the built controller before the first frame. Hurt may now be entered from Hurt,
    // so the second trigger is taken at once.
    a->EditController().layers[0].anyStateTransitions[0].canTransitionToSelf = true;
    a->SetTrigger("Hit");
    world.RunSeconds(0.3);
    a->SetTrigger("Hit");
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Hurt");
    // One frame into a 0.5 s clip is about 0.033. Without a restart the value would be above 0.6,
    // since 0.3 s had already played.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, (1 / 60.0) / 0.5, 1e-6) << "restarted";
    EXPECT_FALSE(a->GetBool("Hit"));
}

TEST_F(AnimatorTest, ClipEventsFireOncePerLoopAtTheirTimes) {
    MakeWorker(1);
    world.RunFrames(180);  // 3 s
    // Frame n ends at clip time n/60: 0.25 s is reached in frame 15, the loop start in frames 1, 60, ...
    EXPECT_EQ(log->Frames("Cut"), (std::vector<int64_t>{15, 75, 135}));
    // Four Lifts against three Cuts in 3 s: frame 1 fires the event at clip time 0, and frame 180
    // reaches 3.0, which already counts as the start of the fourth loop.
    EXPECT_EQ(log->Frames("Lift"), (std::vector<int64_t>{1, 60, 120, 180}));
}

TEST_F(AnimatorTest, SpeedParameterScalesTheEventRate) {
    struct Case {
        float workSpeed;
        double seconds;
        int cuts;
    };
    // The expected count is the number of loops k for which k + 0.25 is within workSpeed x
    // seconds. At 1.5 for 2 s the clip reaches 3.0 and passes 0.25, 1.25 and 2.25, giving 3. A
    // speed of 0 or below yields no cuts.
    for (const Case& c : {Case{1, 3, 3}, Case{2, 3, 6}, Case{1.5f, 2, 3}, Case{8, 1, 8}, Case{0, 3, 0}, Case{-1, 3, 0}}) {
        World w;
        GameObject* g = w.CreateGameObject("Worker");
        // MakeWorker adds its components to go, so go has to point into this case's world first.
        go = g;
        MakeWorker(c.workSpeed);
        w.RunSeconds(c.seconds);
        EXPECT_EQ(log->Count("Cut"), c.cuts) << "workSpeed " << c.workSpeed << " for " << c.seconds << " s";
    }
}

TEST_F(AnimatorTest, AFrameSpanningSeveralLoopsFiresEachLoopInOrder) {
    Animator* a = MakeWorker(1);
    a->EditController().layers[0].states[0].clip.length = 0.02f;
    // The events are replaced along with the length, because the worker's Cut at 0.25 s would lie
    // beyond the end of a 0.02 s clip.
    a->EditController().layers[0].states[0].clip.events = {{"Cut", 0.01f}};
    world.Frame(0.1f);  // five loops of the clip
    // The frame runs from 0 to 0.1 s and crosses 0.01, 0.03, 0.05, 0.07 and 0.09. Looking just at
    // the clip position where the frame ends would lose these.
    EXPECT_EQ(log->Count("Cut"), 5);
}

TEST_F(AnimatorTest, NonLoopingClipFiresItsEventsOnce) {
    Animator* a = MakeWorker(1);
    a->EditController().layers[0].states[0].clip.loop = false;
    a->EditController().layers[0].states[0].clip.events.push_back({"End", 1.0f});
    world.RunSeconds(4);
    EXPECT_EQ(log->Count("Cut"), 1);
    EXPECT_EQ(log->Count("End"), 1) << "an event at the clip's end fires when it is reached";
    // A finished clip holds at its end: after 4 s the phase is 1, not wrapped round to 0 as it
    // would be for a looping clip.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).Phase(), 1.0f);
}

TEST_F(AnimatorTest, EventsOnlyWhileEnabledAndShown) {
    Animator* a = MakeWorker(1);
    a->SetEnabled(false);
    world.RunSeconds(2);
    EXPECT_EQ(log->Count("Cut"), 0);
    a->SetEnabled(true);
    go->SetActive(false);
    world.RunSeconds(2);
    EXPECT_EQ(log->Count("Cut"), 0) << "a hidden worker cuts nothing";
    go->SetActive(true);
    world.RunSeconds(1);
    // One second is exactly one loop, so it contains one Cut wherever in the clip the worker
    // resumes.
    EXPECT_EQ(log->Count("Cut"), 1);
}

TEST_F(AnimatorTest, LayerWeightsByName) {
    Animator* a = MakeWorker(1);
    AnimatorLayer hold;
    hold.name = "StackHold";
    hold.weight = 0;
    AnimatorState pose = State("Hold", 1);
    pose.clip.events = {{"HoldTick", 0.5f}};
    hold.states = {pose};
    // Appended after Base, which makes it layer 1. Names map to positions in this list, so
    // inserting a layer in front would shift the indices.
    a->EditController().layers.push_back(hold);

    const int index = a->GetLayerIndex("StackHold");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(a->GetLayerIndex("Missing"), -1);
    EXPECT_EQ(a->GetLayerName(index), "StackHold");
    EXPECT_EQ(a->GetLayerWeight(index), 0);
    world.RunSeconds(1);
    EXPECT_EQ(log->Count("HoldTick"), 0) << "a layer of weight 0 fires no events";
    a->SetLayerWeight(index, 1);
    EXPECT_EQ(a->GetLayerWeight(index), 1);
    world.RunSeconds(1);
    // As with the worker's loop, one second covers one pass of the 1 s clip and so one tick,
    // whatever position the layer had while its weight was 0.
    EXPECT_EQ(log->Count("HoldTick"), 1);
    a->SetLayerWeight(index, 3);
    EXPECT_EQ(a->GetLayerWeight(index), 1) << "weights are clamped to [0, 1]";
    a->SetLayerWeight(7, 1);  // no such layer: ignored
    // Reading a missing layer gives 0 rather than failing, and the ignored write above has not
    // created one.
    EXPECT_EQ(a->GetLayerWeight(7), 0);
}

TEST_F(AnimatorTest, ParametersByIdAndUndeclaredOnes) {
    Animator* a = MakeFigure();
    // The id depends on the name alone, so it can be kept in a static and used with different
    // animators.
    static const int walk = Animator::StringToHash("movementState");
    EXPECT_EQ(walk, Animator::StringToHash("movementState"));
    a->SetInteger(walk, 1);
    EXPECT_EQ(a->GetInteger("movementState"), 1);

    // The model has no "WalkOffset": the first setter creates it, so game code still works.
    EXPECT_FALSE(a->HasParameter("WalkOffset"));
    EXPECT_EQ(a->GetFloat("WalkOffset"), 0);
    // The setter receives just the id, yet the new parameter can be found by its name afterwards.
    a->SetFloat(Animator::StringToHash("WalkOffset"), 0.75f);
    EXPECT_TRUE(a->HasParameter("WalkOffset"));
    EXPECT_EQ(a->GetFloat("WalkOffset"), 0.75f);
    // Another kind converts: an int parameter set from a float rounds.
    a->SetFloat("movementState", 2.6f);
    // Cutting off the fraction would give 2.
    EXPECT_EQ(a->GetInteger("movementState"), 3);
}

TEST_F(AnimatorTest, CrossFadeKeepsTheSourceStateForItsDuration) {
    Animator* a = MakeFigure();
    // states[0].transitions[0] is Idle to Walk. With a duration the change is no longer instant,
    // and the two states overlap while the fade runs.
    a->EditController().layers[0].states[0].transitions[0].duration = 0.2f;
    world.RunSeconds(0.5);
    a->SetInteger("movementState", 1);
    world.Frame(1 / 60.0f);
    ASSERT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(StateName(a), "Walk");
    EXPECT_TRUE(a->GetTransitionSourceStateInfo(0).IsName("Idle"));
    // The frame that starts the fade also counts towards it: 0.0167 / 0.2 is about 0.083. That is
    // why a further 0.2 s is enough to finish it.
    EXPECT_NEAR(a->GetTransitionProgress(0), (1 / 60.0f) / 0.2f, 1e-5);
    world.RunSeconds(0.2);
    EXPECT_FALSE(a->IsInTransition(0));
}

TEST_F(AnimatorTest, PlayJumpsToAState) {
    Animator* a = MakeFigure();
    // The third argument is a fraction of the clip. The jump shows at once, with no frame run in
    // between.
    a->Play("Walk", 0, 0.5f);
    EXPECT_EQ(StateName(a), "Walk");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5, 1e-9);
    // An unknown name is ignored and the present state kept.
    a->Play("NoSuchState");
    EXPECT_EQ(StateName(a), "Walk");
}

TEST_F(AnimatorTest, CopiesStartFromTheDeclaredDefaults) {
    Animator* a = MakeFigure();
    a->SetInteger("movementState", 1);
    world.Frame(1 / 60.0f);
    ASSERT_EQ(StateName(a), "Walk");
    // Made while the source is in Walk with movementState at 1, so a copy that took over running
    // values would be caught below. The state definitions themselves do carry over.
    GameObject* copy = world.Instantiate(*go);
    Animator* b = copy->GetComponent<Animator>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetInteger("movementState"), 0);
    EXPECT_EQ(StateName(b), "Idle");
    EXPECT_EQ(b->controller().layers[0].states.size(), 3u);
}

TEST_F(AnimatorTest, ReceiverThatHidesTheObjectStopsFurtherEvents) {
    // Hides its own object from inside the callback, while the animator is still working through
    // the events of that frame.
    struct Hider : Component, AnimationEventReceiver {
        int calls = 0;
        void OnAnimationEvent(const std::string&) override {
            calls++;
            gameObject()->SetActive(false);
        }
    };
    Animator* a = MakeWorker(1);
    auto* hider = go->AddComponent<Hider>();
    a->EditController().layers[0].states[0].clip.length = 0.02f;
    // With 0.02 s loops this frame passes Lift's time, 0, several times. The first call hides the
    // object, and the rest of the frame's events must then be dropped.
    world.Frame(0.1f);
    EXPECT_EQ(hider->calls, 1);
}

TEST_F(AnimatorTest, ClipEventsFireInTheFrameTheClipTimeReachesThemAtAnySpeed) {
    // Over many loops at speeds that put every event at a different point of its frame, each
    // occurrence k of an event at t fires in the first frame whose clip time reaches k + t.
    for (float workSpeed : {0.37f, 1.93f, 7.7f}) {
        World w;
        go = w.CreateGameObject("Worker");
        Animator* a = MakeWorker(workSpeed);
        // Lies just before the loop end, so it often shares a frame with the next loop's Lift,
        // where an error at the wrap would show.
        a->EditController().layers[0].states[0].clip.events.push_back({"End", 0.999f});
        const float dt = 1.0f / 60.0f;
        const int frames = 1200;
        w.RunFrames(frames, dt);

        // Indexed by frame number: entry 0 is the time before the first frame. At speed 1.93 a
        // frame adds about 0.032, so Cut at 0.25 is first reached in frame 8.
        std::vector<double> clipTime{0};  // at the end of each frame
        for (int n = 1; n <= frames; n++)
            clipTime.push_back(clipTime.back() + dt * (static_cast<double>(1.0f) * 1.0f * workSpeed));
        // The times are the same float values the clip holds, widened to double; writing 0.999 as
        // a double would give a slightly different moment.
        for (auto [name, t] : {std::pair<const char*, double>{"Cut", 0.25f}, {"Lift", 0.0}, {"End", 0.999f}}) {
            std::vector<int64_t> expected;
            int n = 1;
            // k + t only grows, so n continues from the last hit instead of starting over. The
            // bound keeps n inside clipTime, since the last entry has reached each k + t tried.
            // The 1e-7 allows for rounding when an event falls on a frame's end.
            for (int k = 0; k + t <= clipTime.back(); k++) {
                while (clipTime[static_cast<size_t>(n)] + 1e-7 < k + t) n++;
                expected.push_back(n);
            }
            EXPECT_EQ(log->Frames(name), expected) << name << " at workSpeed " << workSpeed;
        }
    }
}

TEST_F(AnimatorTest, EditsToTheControllerTakeEffectMidRun) {
    // Each edit comes after 18 frames, when the animator has settled in its state and fired the
    // events so far; what it derived from the controller must follow the edit.
    struct Case {
        const char* what;
        bool worker;  // the worker's looping clip, else the figure's state machine
        // Runs before the first 18 frames, so values set here are already settled when the edit
        // arrives.
        std::function<void(Animator&)> before;
        std::function<void(AnimatorController&)> edit;
        // May be 0, when the check drives the animator itself.
        int framesAfter;
        std::function<void(Animator&, const EventLog&)> check;
    };
    // For the moved event: at frame 18 the clip is at 0.3 s, so Cut has fired at 0.25 in frame 15.
    // Moved to 0.5 it lies ahead again and fires a second time in the same loop, in frame 30, then
    // in frame 90 one loop later.
    const Case cases[] = {
        {"a transition sent to another state", false, [](Animator&) {},
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].to = "Hurt"; }, 0,
         [](Animator& a, const EventLog&) {
             a.SetInteger("movementState", 1);
             // Steps the animator directly, without a world frame, so the changed target is read
             // by the first step after the edit.
             a.Advance(1 / 60.0f);
             EXPECT_EQ(StateName(&a), "Hurt");
         }},
        {"a threshold met by a parameter that stands still", false,
         [](Animator& a) { a.SetInteger("movementState", 2); },
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].conditions[0].threshold = 2; }, 1,
         [](Animator& a, const EventLog&) { EXPECT_EQ(StateName(&a), "Walk"); }},
        {"an event moved later in the loop it is in", true, [](Animator&) {},
         [](AnimatorController& c) { c.layers[0].states[0].clip.events[0].time = 0.5f; }, 72,
         [](Animator&, const EventLog& log) { EXPECT_EQ(log.Frames("Cut"), (std::vector<int64_t>{15, 30, 90})); }},
        {"a shorter clip", true, [](Animator&) {},
         [](AnimatorController& c) { c.layers[0].states[0].clip.length = 0.5f; }, 42,
         [](Animator&, const EventLog& log) {
             // The position is kept in seconds: 0.3 s stays 0.3 s in the 0.5 s clip, the loop ends
             // at frame 30 and Cut returns at 0.75 s, frame 45. Keeping the fraction would put the
             // clip back at 0.15 s and fire Cut again in frame 24.
             EXPECT_EQ(log.Frames("Cut"), (std::vector<int64_t>{15, 45}));
             EXPECT_EQ(log.Frames("Lift"), (std::vector<int64_t>{1, 30, 60}));
         }},
        {"the speed read from another parameter", true, [](Animator& a) { a.SetFloat("fast", 3); },
         [](AnimatorController& c) { c.layers[0].states[0].speedParameter = "fast"; }, 30,
         [](Animator& a, const EventLog&) {
             // 18 frames at speed 1 give 0.3, then 30 frames at speed 3 give 1.5. The normalized
             // time keeps counting past 1 instead of wrapping at each loop.
             EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3 + 1.5, 1e-5);
         }},
    };
    for (const Case& c : cases) {
        World w;
        go = w.CreateGameObject("Figure");
        Animator* a = c.worker ? MakeWorker(1) : MakeFigure();
        c.before(*a);
        w.RunFrames(18);
        // Confirms the starting point, since an edit made from another state would test something
        // else.
        ASSERT_EQ(StateName(a), c.worker ? "Work" : "Idle") << c.what;
        c.edit(a->EditController());
        w.RunFrames(c.framesAfter);
        // The checks run inside lambdas shared by no name of their own; the trace adds the case to
        // their failure messages.
        SCOPED_TRACE(c.what);
        c.check(*a, *log);
    }
}

TEST_F(AnimatorTest, ParametersCreatedAfterTheControllerAreFoundByItsStates) {
    // Built in code without declaring its parameters: the setters create them later.
    auto* a = go->AddComponent<Animator>();
    AnimatorLayer base;
    AnimatorState idle = State("Idle", 1), run = State("Run", 1);
    run.speedParameter = "pace";
    // The condition names a parameter that does not exist yet. It counts as not met, so the figure
    // waits in Idle until SetBool creates it.
    idle.transitions = {To("Run", {{"go", AnimatorConditionMode::If, 0}})};
    base.states = {idle, run};
    a->EditController().layers = {base};
    world.RunFrames(10);
    EXPECT_EQ(StateName(a), "Idle");
    a->SetBool("go", true);
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Run");
    world.RunFrames(30);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0) << "no pace yet: the clip holds";
    a->SetFloat("pace", 2);
    world.RunFrames(30);
    // 30 frames at speed 2 make 1.0. The earlier frames in Run added nothing, because a missing
    // speed parameter reads as 0.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0, 1e-5);
}

TEST_F(AnimatorTest, PlayedStatesTestTheirOwnTransitionsAndEvents) {
    // Walk leaves for Idle while movementState is 0: played into, it leaves at the next frame.
    Animator* a = MakeFigure();
    world.RunFrames(10);
    a->Play("Walk");
    world.Frame(1 / 60.0f);
    EXPECT_EQ(StateName(a), "Idle");

    // A state played into while its layer is off fires its events once the layer is back on,
    // however far the state before had got.
    World w;
    go = w.CreateGameObject("Worker");
    Animator* worker = MakeWorker(1);
    AnimatorLayer hold;
    hold.name = "StackHold";
    // Late becomes the layer's starting state. After 30 frames it stands at 0.5 s: short of its
    // own tick at 0.9 but already beyond Early's at 0.2, so an event position left over from Late
    // would skip EarlyTick.
    AnimatorState late = State("Late", 1), early = State("Early", 1);
    late.clip.events = {{"LateTick", 0.9f}};
    early.clip.events = {{"EarlyTick", 0.2f}};
    hold.states = {late, early};
    worker->EditController().layers.push_back(hold);
    w.RunFrames(30);
    worker->SetLayerWeight(1, 0);
    worker->Play("Early", 1);
    w.Frame(1 / 60.0f);
    worker->SetLayerWeight(1, 1);
    // 15 frames are 0.25 s, enough to pass 0.2 once and too short for a second loop.
    w.RunFrames(15);
    EXPECT_EQ(log->Count("EarlyTick"), 1);
    EXPECT_EQ(log->Count("LateTick"), 0);
}

// ---------------- scene files ----------------

namespace {
// A valid scene that the refusal tests below break by replacing pieces of its text. They search
// for exact spelling and spacing and change the first match, so edits here must keep those pieces
// intact.
const char* kWorkerScene = R"({"objects": [{"name": "Worker", "components": [
  {"type": "Animator", "controller": {
    "parameters": [{"name": "movementState", "type": "int"}, {"name": "workSpeed", "type": "float", "default": 1.5}],
    "layers": [{"name": "Base", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": {"length": 1},
       "transitions": [{"to": "Work", "conditions": [{"parameter": "movementState", "mode": "equals", "threshold": 1}]}]},
      {"name": "Work", "speedParameter": "workSpeed", "clip": {"name": "Chop", "length": 1, "events": [{"name": "SpawnIceCube", "time": 0.5}]},
       "transitions": [{"to": "Idle", "conditions": [{"parameter": "movementState", "mode": "equals", "threshold": 0}]}]}]}]}}]}]})";
}

TEST_F(AnimatorTest, LoadsAStateMachineFromAScene) {
    auto roots = SceneLoader::LoadText(world, kWorkerScene, "worker.json");
    Animator* a = roots.at(0)->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    // Added after loading because the scene lists just the Animator.
    auto* l = roots[0]->AddComponent<EventLog>();
    EXPECT_EQ(a->GetFloat("workSpeed"), 1.5f);
    world.RunSeconds(1);
    EXPECT_EQ(StateName(a), "Idle");
    a->SetInteger("movementState", 1);
    // The clip stands at 0.9 x 1.5 = 1.35, past the event at 0.5 and short of the next at 1.5.
    world.RunSeconds(0.9);
    // This is the clip's own name from the scene, not the state's name, Work.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).state->clipName(), "Chop");
    EXPECT_EQ(l->Count("SpawnIceCube"), 1) << "0.9 s at speed 1.5 passes clip time 0.5 once";
    world.RunSeconds(0.1);
    EXPECT_EQ(l->Count("SpawnIceCube"), 2) << "and 1 s reaches 1.5, the next loop's 0.5";
}

TEST_F(AnimatorTest, BrokenStateMachinesAreRefusedWithTheirPlace) {
    // Swaps from for to in the valid scene. The message is a fragment of the expected error,
    // mostly with the end of the path to the bad value, so the place is tested as well as the
    // wording.
    struct Case {
        const char* what;
        std::string from, to;
        const char* message;
    };
    const Case cases[] = {
        {"transition to a missing state", R"("to": "Work")", R"("to": "Wrok")",
         "layers/0/states/0/transitions/0/to: expected the name of a state"},
        {"condition on a missing parameter", R"("parameter": "movementState", "mode": "equals", "threshold": 1)",
         R"("parameter": "moveState", "mode": "equals", "threshold": 1)",
         "transitions/0/conditions/0/parameter: expected the name of a declared parameter"},
        {"bool test of a number", R"("mode": "equals", "threshold": 1)", R"("mode": "if", "threshold": 1)",
         "conditions/0/mode: expected \"greater\""},
        {"misspelt key", R"("speedParameter")", R"("speedParam")", "states/1/speedParam: expected one of the keys"},
        {"unknown mode", R"("mode": "equals", "threshold": 1)", R"("mode": "eq", "threshold": 1)",
         "mode: expected one of \"if\""},
        {"event past the clip", R"("time": 0.5)", R"("time": 1.5)", "events/0/time: expected a time from 0 to the clip length"},
        {"zero-length clip", R"("clip": {"length": 1},)", R"("clip": {"length": 0},)", "states/0/clip/length"},
        {"speed from an int", R"("speedParameter": "workSpeed")", R"("speedParameter": "movementState")",
         "speedParameter: expected the name of a declared float parameter"},
    };
    for (const Case& c : cases) {
        std::string text = kWorkerScene;
        const size_t at = text.find(c.from);
        // Stops if the scene text no longer holds the piece; the replacement below needs a valid
        // position.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        World w;
        try {
            SceneLoader::LoadText(w, text, "worker.json");
            // Reached when the load did not throw, which means the broken scene was accepted.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            // The error has to begin its place with the source name given to LoadText, followed by
            // the path down to the controller.
            EXPECT_NE(std::string(e.what()).find("worker.json: /objects/0/components/0/controller/"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(AnimatorTest, AnyStateTransitionWithoutConditionsIsRefused) {
    // It would restart its target every frame.
    std::string text = kWorkerScene;
    // A replaced length of 0 inserts the new key in front of "states", and its trailing comma
    // keeps the JSON valid. The refusal is then due to the missing conditions, not to a parse
    // error.
    text.replace(text.find(R"("states": [)"), 0, R"("anyStateTransitions": [{"to": "Idle", "canTransitionToSelf": true}], )");
    World w;
    EXPECT_THROW(SceneLoader::LoadText(w, text, "worker.json"), SceneError);
}
