// Events run over a copy of their list: callbacks may add, remove or replace subscribers
// (themselves included) while it runs; keyed subscribers are unique and leave with their owner.
#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine/World.h"

using namespace eng;

TEST(Event, ChangesDuringAnInvokeApplyFromTheNextOne) {
    struct Case {
        const char* name;
        std::vector<std::string> first, second;  // who ran in the first and the second Invoke
    };
    struct Owner : Component {};
    World w;
    auto* a = w.CreateGameObject("a")->AddComponent<Owner>();
    auto* b = w.CreateGameObject("b")->AddComponent<Owner>();
    std::vector<std::string> ran;

    const Case cases[] = {
        {"removes itself", {"A", "B"}, {"B"}},
        {"adds another", {"A", "B"}, {"A", "B", "N"}},
        {"removes a later one: it still runs this time", {"A", "B"}, {"A"}},
        {"replaces the whole list", {"A", "B"}, {"R"}},
        {"clears the list", {"A", "B"}, {}},
    };
    for (const Case& c : cases) {
        Event e;
        const std::string name = c.name;
        e.Add(a, "OnA", [&, name] {
            ran.push_back("A");
            if (name == "removes itself") e.Remove(a, "OnA");
            if (name == "adds another") e.Add(b, "OnN", [&] { ran.push_back("N"); });
            if (name == "removes a later one: it still runs this time") e.Remove(b, "OnB");
            if (name == "replaces the whole list") e.Set([&] { ran.push_back("R"); });
            if (name == "clears the list") e.Clear();
        });
        e.Add(b, "OnB", [&] { ran.push_back("B"); });
        ran.clear();
        e.Invoke();
        EXPECT_EQ(ran, c.first) << c.name;
        ran.clear();
        // A runs its change again here; N is keyed, so it is not added twice.
        e.Invoke();
        EXPECT_EQ(ran, c.second) << c.name;
    }
}

TEST(Event, KeyedSubscribersAreUniqueAndLeaveWithTheirOwner) {
    struct Owner : Component {};
    World w;
    GameObject* go = w.CreateGameObject("o");
    auto* o = go->AddComponent<Owner>();
    auto* keep = w.CreateGameObject("k")->AddComponent<Owner>();
    int calls = 0;
    Event e;
    e.Add(o, "Hit", [&] { calls += 1; });
    e.Add(o, "Hit", [&] { calls += 100; });  // same owner and method: ignored
    e.Add(o, "Other", [&] { calls += 10; });
    e.Add(keep, "Hit", [&] { calls += 1000; });
    e.Add([&] { calls += 10000; });
    e.Add([&] { calls += 10000; });  // unkeyed: may repeat
    e.Invoke();
    EXPECT_EQ(calls, 21011);
    e.Remove(o, "Other");
    calls = 0;
    e.Invoke();
    EXPECT_EQ(calls, 21001);
    w.Destroy(go);
    w.Frame(1 / 60.0f);
    calls = 0;
    e.Invoke();
    EXPECT_EQ(calls, 21000) << "a destroyed owner's callbacks drop out";
    EXPECT_EQ(e.Count(), 3u);
}

// An owner destroyed by an earlier callback of the same Invoke is not called.
TEST(Event, OwnerDestroyedDuringTheInvokeIsSkipped) {
    struct Owner : Component {};
    World w;
    GameObject* victim = w.CreateGameObject("v");
    auto* v = victim->AddComponent<Owner>();
    int ran = 0;
    Event e;
    e.Add([&] { w.DestroyImmediate(victim); });
    e.Add(v, "OnV", [&] { ran++; });
    e.Invoke();
    EXPECT_EQ(ran, 0);
}
