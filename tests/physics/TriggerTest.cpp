// Trigger contacts: enter / stay / exit per physics step, both sides told, and every way a
// collider can leave a contact (disabled, hidden, destroyed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;

namespace {

// One recorded callback. The defaulted equality compares step, receiver, kind and partner
// together, so a test can match a whole log against a literal list and pin order and timing at
// once.
struct Call {
    int64_t step;
    std::string who, what, other;
    bool operator==(const Call&) const = default;
};
// gtest picks this operator up when it prints a failed comparison, so a mismatch shows the calls
// themselves.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{" << c.step << " " << c.who << " " << c.what << " " << c.other << "}";
}

struct Listener : Component {
    // Not owned, and Note uses it without a null check, so each test sets it before the first step
    // that can deliver a callback.
    std::vector<Call>* log = nullptr;
    std::function<void(const std::string&, Collider*)> react;
    // The entry is written before react runs, with both names already copied into strings. A react
    // that destroys either object therefore cannot spoil the record of the call that triggered it.
    void Note(const char* what, Collider* o) {
        log->push_back({Time::fixedStepCount(), name(), what, o->name()});
        if (react) react(what, o);
    }
    void OnTriggerEnter(Collider* o) override { Note("enter", o); }
    void OnTriggerStay(Collider* o) override { Note("stay", o); }
    void OnTriggerExit(Collider* o) override { Note("exit", o); }
};

// Registered so templates holding it can be copied.
const bool kListenerRegistered = (TypeRegistry::Get().Register<Listener>("TestTriggerListener"), true);

struct TriggerTest : ::testing::Test {
    World world;
    std::vector<Call> log;

    // The box is centred on pos, so the default size at x = 3 covers 2.5 to 3.5.
    GameObject* Sensor(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->localPosition = pos;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        go->AddComponent<Listener>()->log = &log;
        return go;
    }
    // The player's kind of body: a solid circle on a dynamic Rigidbody.
    GameObject* Walker(Vec3 pos, Vec3 velocity = {0, 0, 0}, float radius = 0.5f) {
        GameObject* go = world.CreateGameObject("walker");
        go->transform()->localPosition = pos;
        go->AddComponent<CircleCollider>()->radius = radius;
        go->AddComponent<Rigidbody>()->velocity = velocity;
        go->AddComponent<Listener>()->log = &log;
        return go;
    }
    void Steps(int n) {
        for (int i = 0; i < n; i++) world.Frame(0.02f);  // one fixed step per frame
    }
    // Returns copies in the order they were logged, so the result stays valid after log.clear().
    std::vector<Call> Of(const std::string& who) const {
        std::vector<Call> out;
        for (auto& c : log)
            if (c.who == who) out.push_back(c);
        return out;
    }
};

}  // namespace

TEST_F(TriggerTest, WalkingThroughGivesOneEnterAStayEveryStepThenOneExit) {
    Sensor("zone", {3, 0, 0});
    // After step n the centre is at 0.05 + 0.1n. The extra 0.05 keeps it off the edges at 2 and 4:
    // step 19 gives 1.95 and step 20 gives 2.05, so rounding cannot shift the step of the enter.
    GameObject* w = Walker({0.05f, 0, 0}, {5, 0, 0});  // 0.1 per step
    // The leading 0 stands for the time before any step, so xs[n] is the position after step n and
    // can be indexed with a call's step number.
    std::vector<float> xs{0};
    for (int i = 0; i < 60; i++) {
        Steps(1);
        xs.push_back(w->transform()->position().x);
    }
    for (const char* who : {"zone", "walker"}) {
        SCOPED_TRACE(who);
        auto calls = Of(who);
        // An assert rather than an expect, because front(), back() and the step lookups below need
        // a filled list.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front().what, "enter");
        EXPECT_EQ(calls.back().what, "exit");
        for (size_t i = 1; i + 1 < calls.size(); i++) EXPECT_EQ(calls[i].what, "stay") << calls[i];
        // Consecutive step numbers rule out both a skipped step and two calls in one step.
        for (size_t i = 1; i < calls.size(); i++) EXPECT_EQ(calls[i].step, calls[i - 1].step + 1) << "a gap";
        // The circle (r 0.5) meets the box [2.5, 3.5] when its centre passes 2 and leaves after 4.
        const int64_t in = calls.front().step, out = calls.back().step;
        // The bounds have 0.01 of slack around touching. The enter belongs to step 20 (2.05, after
        // 1.95) and the exit to step 40 (4.05, after 3.95), so contacts must be judged on the
        // position after the move.
        EXPECT_GE(xs[in], 1.99f);
        EXPECT_LT(xs[in - 1], 1.99f);
        EXPECT_GT(xs[out], 4.01f);
        EXPECT_LE(xs[out - 1], 4.01f);
    }
    EXPECT_EQ(Of("zone").front().other, "walker") << "the trigger's object is told about the body";
    EXPECT_EQ(Of("walker").front().other, "zone") << "and the body's object about the trigger";
}

TEST_F(TriggerTest, TriggersAndBodiesAtRestStillGetStayEveryStep) {
    Sensor("zone", {0, 0, 0});
    Walker({0, 0, 0});
    Steps(5);
    auto calls = Of("zone");
    // One enter and four stays: a body that does not move must keep reporting and may not drop out
    // of the contact pass.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].what, "enter");
    for (size_t i = 1; i < 5; i++) EXPECT_EQ(calls[i].what, "stay");
}

TEST_F(TriggerTest, APairNeedsARigidbodyOnOneSide) {
    struct Case {
        const char* name;
        // kinematic is read only when rigidbody is true; the first case adds no Rigidbody at all.
        bool rigidbody, kinematic;
        size_t calls;
    } cases[] = {
        {"two static colliders", false, false, 0},
        {"kinematic body", true, true, 3},
        {"dynamic body", true, false, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World per case keeps the cases from touching each other's colliders.
        World w;
        std::vector<Call> calls;
        GameObject* zone = w.CreateGameObject("zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        zone->AddComponent<Listener>()->log = &calls;
        // This object gets no Listener, so the count covers the zone's side alone: enter, stay,
        // stay makes 3 over three steps.
        GameObject* other = w.CreateGameObject("other");
        other->AddComponent<BoxCollider>();
        if (c.rigidbody) other->AddComponent<Rigidbody>()->isKinematic = c.kinematic;
        w.RunFrames(3, 0.02f);
        EXPECT_EQ(calls.size(), c.calls);
    }
}

TEST_F(TriggerTest, LeavingByDisableOrHideGivesOneExitAndComingBackANewEnter) {
    enum Way { DisableZoneCollider, DisableWalkerCollider, HideZone, HideWalker };
    struct Case {
        const char* name;
        Way way;
        // A disabled collider leaves both objects active, so both hear the exit. A hidden object
        // is told nothing, and only its partner hears.
        bool zoneHears, walkerHears;  // who is told of the exit
    } cases[] = {
        {"zone collider disabled", DisableZoneCollider, true, true},
        {"walker collider disabled", DisableWalkerCollider, true, true},
        {"zone hidden", HideZone, false, true},
        {"walker hidden", HideWalker, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The literal step numbers below rely on the step count starting over with each new World.
        World w;
        std::vector<Call> calls;
        // Neither object is given a position, so the two boxes overlap from the first step.
        auto make = [&](const char* name, bool trigger) {
            GameObject* go = w.CreateGameObject(name);
            go->AddComponent<BoxCollider>()->isTrigger = trigger;
            go->AddComponent<Listener>()->log = &calls;
            return go;
        };
        GameObject* zone = make("zone", true);
        GameObject* walker = make("walker", false);
        walker->AddComponent<Rigidbody>();
        // Called with true to break the contact and with false to undo exactly the same change.
        auto leave = [&](bool away) {
            switch (c.way) {
                case DisableZoneCollider: zone->GetComponent<Collider>()->SetEnabled(!away); break;
                case DisableWalkerCollider: walker->GetComponent<Collider>()->SetEnabled(!away); break;
                case HideZone: zone->SetActive(!away); break;
                case HideWalker: walker->SetActive(!away); break;
            }
        };
        // Hands over the calls of just these n steps and empties the log, so each phase is
        // compared on its own.
        auto stepAndTake = [&](int n) {
            w.RunFrames(n, 0.02f);
            auto out = calls;
            calls.clear();
            return out;
        };
        // Steps 1 to 3 set up the contact and their calls are dropped. The absence then covers
        // steps 4 to 7, and the return covers 8 and 9.
        stepAndTake(3);
        leave(true);
        auto away = stepAndTake(4);
        std::vector<Call> want;
        if (c.zoneHears) want.push_back({4, "zone", "exit", "walker"});
        if (c.walkerHears) want.push_back({4, "walker", "exit", "zone"});
        EXPECT_EQ(away, want) << "one exit at the next step, then silence";
        leave(false);
        auto back = stepAndTake(2);
        // The return must begin with an enter: a pair remembered through the absence would show up
        // as a stay at step 8.
        want = {{8, "zone", "enter", "walker"}, {8, "walker", "enter", "zone"},
                {9, "zone", "stay", "walker"}, {9, "walker", "stay", "zone"}};
        EXPECT_EQ(back, want);
    }
}

TEST_F(TriggerTest, DestroyingEitherSideGivesOneExitWhileTheColliderIsStillReadable) {
    enum Way { DestroyWalker, DestroyWalkerNow, DestroyZone, DestroyWalkerCollider, DestroyWalkerDuringStep };
    struct Case {
        const char* name;
        Way way;
        std::vector<std::string> hear;  // "who other" of the exits
    } cases[] = {
        {"walker destroyed", DestroyWalker, {"zone walker"}},
        {"walker destroyed at once", DestroyWalkerNow, {"zone walker"}},
        {"zone destroyed", DestroyZone, {"walker zone"}},
        {"only the walker's collider destroyed", DestroyWalkerCollider, {"zone walker", "walker zone"}},
        {"walker destroyed from the zone's stay", DestroyWalkerDuringStep, {"zone walker"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Call> calls;
        GameObject* zone = w.CreateGameObject("zone");
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        auto* zl = zone->AddComponent<Listener>();
        zl->log = &calls;
        GameObject* walker = w.CreateGameObject("walker");
        walker->AddComponent<CircleCollider>();
        walker->AddComponent<Rigidbody>();
        auto* wl = walker->AddComponent<Listener>();
        wl->log = &calls;
        // Steps 1 and 2 bring the enter and the first stay, which are cleared, so whatever is
        // logged from here on follows from the destruction.
        w.RunFrames(2, 0.02f);
        calls.clear();
        switch (c.way) {
            case DestroyWalker: w.Destroy(walker); break;
            case DestroyWalkerNow: w.DestroyImmediate(walker); break;
            case DestroyZone: w.Destroy(zone); break;
            case DestroyWalkerCollider: w.Destroy(walker->GetComponent<Collider>()); break;
            case DestroyWalkerDuringStep:
                zl->react = [&](const std::string& what, Collider*) {
                    // Exits pass through react as well, so the check for "stay" keeps the walker's
                    // own exit from destroying it a second time.
                    if (what == "stay") w.DestroyImmediate(walker);
                };
                break;
        }
        w.RunFrames(4, 0.02f);
        std::vector<std::string> heard;
        // Only exits are expected. The one exception is the case that destroys from within a stay:
        // that stay, at step 3, is logged before react runs, so it is let through.
        for (auto& call : calls)
            if (call.what == "exit") heard.push_back(call.who + " " + call.other);
            else if (c.way != DestroyWalkerDuringStep || call.step != 3) ADD_FAILURE() << call;
        EXPECT_EQ(heard, c.hear);
        // A pair left behind with a dead collider might not show in the calls, so the bookkeeping
        // is checked too.
        EXPECT_EQ(w.GetSystem<PhysicsSystem>().TouchingPairCount(), 0u);
    }
}

TEST_F(TriggerTest, CallbacksMayHideAndDestroyOtherParticipants) {
    GameObject* a = Sensor("a", {0, 0, 0});
    GameObject* b = Sensor("b", {0, 0, 0.2f});
    GameObject* c = Sensor("c", {0, 0, -0.2f});
    GameObject* w = Walker({0, 0, 0});
    // On entering a, the walker hides b and destroys c at once; neither may be told anything more.
    w->GetComponent<Listener>()->react = [&](const std::string& what, Collider* o) {
        // This depends on a being created first: its enter goes out before those of b and c, so
        // neither has been told anything when react removes them.
        if (what == "enter" && o->gameObject() == a) {
            b->SetActive(false);
            world.DestroyImmediate(c);
        }
    };
    Steps(3);
    for (auto& call : log) {
        EXPECT_NE(call.who, "b") << call;
        EXPECT_NE(call.who, "c") << call;
    }
    // c vanishes inside step 1 and the walker hears it leave at once; the step's own calls still go
    // out for b, which leaves at the next step: every enter is matched by one exit.
    auto walker = Of("walker");
    // The walker hears c leave without having heard it enter, because c is destroyed before its
    // own enter is sent. In step 2 the exit from b comes before the stay in a.
    std::vector<Call> want = {{1, "walker", "enter", "a"}, {1, "walker", "exit", "c"},
                              {1, "walker", "enter", "b"}, {2, "walker", "exit", "b"},
                              {2, "walker", "stay", "a"},  {3, "walker", "stay", "a"}};
    EXPECT_EQ(walker, want);
}

TEST_F(TriggerTest, DispatchFollowsCreationOrderAndExitsComeFirst) {
    // Created c, a, b; the walker sits in all three, then jumps into d alone.
    Sensor("c", {0, 0, 0});
    // The offsets make creation order differ from the others: sorting by name would give a, b, c
    // and sorting by x would give b, c, a.
    Sensor("a", {0.1f, 0, 0});
    Sensor("b", {-0.1f, 0, 0});
    Sensor("d", {10, 0, 0});
    GameObject* w = Walker({0, 0, 0}, {0, 0, 0}, 0.2f);
    Steps(1);
    std::vector<std::string> order;
    for (auto& call : Of("walker")) order.push_back(call.what + " " + call.other);
    EXPECT_EQ(order, (std::vector<std::string>{"enter c", "enter a", "enter b"}));
    log.clear();
    // Set directly with zero velocity, so one step must end three contacts and begin a fourth.
    w->transform()->localPosition = {10, 0, 0};
    Steps(1);
    order.clear();
    for (auto& call : log) order.push_back(call.who + " " + call.what + " " + call.other);
    // The full log also pins the order within a pair: the trigger's side is told first, then the
    // body's.
    EXPECT_EQ(order, (std::vector<std::string>{"c exit walker", "walker exit c", "a exit walker", "walker exit a",
                                               "b exit walker", "walker exit b", "d enter walker",
                                               "walker enter d"}));
}

TEST_F(TriggerTest, StaticCollidersFollowTheirTransformsWhenCodeMovesThem) {
    GameObject* parent = world.CreateGameObject("parent");
    // The box starts at x = 4.5 while the walker reaches only to 0.5, so the first two steps stay
    // silent.
    GameObject* zone = Sensor("zone", {5, 0, 0});
    zone->transform()->SetParent(parent->transform());
    Walker({0, 0, 0});
    Steps(2);
    EXPECT_TRUE(log.empty());
    zone->transform()->localPosition = {0, 0, 0};  // the zone itself moves
    Steps(1);
    EXPECT_EQ(Of("zone"), (std::vector<Call>{{3, "zone", "enter", "walker"}}));
    // The zone's own local position is unchanged; only its world position moves, to z = 5, where
    // the box spans 4.5 to 5.5 and clears the walker.
    parent->transform()->localPosition = {0, 0, 5};  // its parent carries it away
    Steps(1);
    EXPECT_EQ(Of("zone").back(), (Call{4, "zone", "exit", "walker"}));
    log.clear();
    // Around z = 5 a depth of 12 spans -1 to 11, so the walker at 0 is inside again without any
    // transform changing.
    zone->GetComponent<BoxCollider>()->size = {1, 1, 12};  // grown back over the walker
    Steps(1);
    EXPECT_EQ(Of("zone"), (std::vector<Call>{{5, "zone", "enter", "walker"}}));
}

TEST_F(TriggerTest, ColliderFieldsCopyWithTheTemplate) {
    // At x = 50 the template cannot touch the walker, so contacts can come only from the copy.
    GameObject* tpl = Sensor("tpl", {50, 0, 0}, {2, 1, 2});
    tpl->GetComponent<Collider>()->SetEnabled(false);
    Walker({0, 0, 0});
    GameObject* copy = world.Instantiate(*tpl, Vec3(0, 0, 0), Identity());
    copy->name = "copy";
    copy->GetComponent<Listener>()->log = &log;
    Steps(1);
    EXPECT_TRUE(log.empty()) << "the copy keeps the template's disabled flag";
    copy->GetComponent<Collider>()->SetEnabled(true);
    Steps(1);
    // An enter at step 2, not a stay, shows that the disabled copy formed no contact in step 1.
    EXPECT_EQ(Of("copy"), (std::vector<Call>{{2, "copy", "enter", "walker"}}));
    auto* box = copy->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, Vec3(2, 1, 2));
}
