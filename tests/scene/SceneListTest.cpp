// The scene list (build indices, loads carried out between frames) and the state hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Reflect.h"
#include "engine/SceneList.h"
#include "engine/SceneLoader.h"
#include "engine/StateHash.h"
#include "engine/World.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Life-cycle calls of the scene objects in the order they happen, over both scenes. SetUp empties
// it, because it outlives a single test.
std::vector<std::string> g_log;

// Asks for the next scene from its Update, as the logo scene's manager does.
struct SceneSwitcher : Component {
    bool next = false;
    void Awake() override { g_log.push_back(gameObject()->name + ".Awake"); }
    void Update() override {
        g_log.push_back(gameObject()->name + ".Update");
        // This only files the request. The swap waits for ApplyPending, since it destroys this
        // component, whose Update is still running.
        if (next) SceneList::Get().LoadNextScene();
    }
    void OnDestroy() override { g_log.push_back(gameObject()->name + ".OnDestroy"); }
    template <class F> static void Reflect(F& f) { f("next", &SceneSwitcher::next); }
};

struct Hashed : Component {
    int count = 0;
    std::string label;
    template <class F> static void Reflect(F& f) {
        f("count", &Hashed::count);
        f("label", &Hashed::label);
    }
};

// The comma expression registers both types while the program starts, before the tests run, so
// that scene files can name them.
const bool kRegistered =
    (TypeRegistry::Get().Register<SceneSwitcher>("SceneSwitcher"), TypeRegistry::Get().Register<Hashed>("Hashed"), true);

// Each test gets an empty world and a list with "first" at build index 0 and "second" at 1. In the
// first scene the switcher asks for the next one, in the second it does not.
struct SceneListTest : ::testing::Test {
    World world;
    fs::path dir;
    void SetUp() override {
        g_log.clear();
        dir = fs::path(testing::TempDir()) / ("ice-scenelist-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "first.json") << R"({"objects": [{"name": "First", "components": [{"type": "SceneSwitcher", "next": true}]}]})";
        std::ofstream(dir / "second.json") << R"({"objects": [{"name": "Second", "components": [{"type": "SceneSwitcher"}]}]})";
        auto& list = SceneList::Get();
        // The list is one for the whole process, so entries of another test would shift the build
        // indices.
        list.Clear();
        list.Add("first", dir / "first.json");
        list.Add("second", dir / "second.json");
    }
    void TearDown() override { SceneList::Get().Clear(); }
};

}  // namespace

TEST_F(SceneListTest, NextBuildIndexLoadsBetweenFrames) {
    auto& list = SceneList::Get();
    EXPECT_EQ(list.activeBuildIndex(), -1);
    list.LoadNow(world, 0);
    EXPECT_EQ(list.activeScene().name, "first");
    // Drops the First.Awake that LoadNow caused, so the log starts with the frame.
    g_log.clear();
    world.Frame(1 / 60.0f);
    // The request waits for the end of the frame: the old scene finishes it untouched.
    EXPECT_TRUE(list.HasPendingLoad());
    EXPECT_TRUE(world.Find("/First"));
    ASSERT_TRUE(list.ApplyPending(world));
    EXPECT_EQ(list.activeBuildIndex(), 1);
    EXPECT_EQ(list.activeScene().name, "second");
    EXPECT_FALSE(world.Find("/First"));
    ASSERT_TRUE(world.Find("/Second"));
    // The old scene is torn down before the new one comes up. Second.Update is missing because no
    // frame has run since the load.
    std::vector<std::string> want = {"First.Update", "First.OnDestroy", "Second.Awake"};
    EXPECT_EQ(g_log, want);
    EXPECT_FALSE(list.ApplyPending(world)) << "nothing more was asked for";
}

TEST_F(SceneListTest, ByNameAndOutOfRange) {
    auto& list = SceneList::Get();
    list.LoadNow(world, 1);
    EXPECT_FALSE(list.LoadNextScene()) << "there is no build index 2";
    EXPECT_FALSE(list.LoadScene(-1));
    EXPECT_FALSE(list.LoadScene("third"));
    // The three refused requests must leave nothing pending, or the next ApplyPending would act on
    // one.
    EXPECT_FALSE(list.HasPendingLoad());
    EXPECT_TRUE(list.LoadScene("first"));
    EXPECT_EQ(list.pendingBuildIndex(), 0);
    list.ApplyPending(world);
    EXPECT_TRUE(world.Find("/First"));
    EXPECT_EQ(list.IndexOf("second"), 1);
}

TEST_F(SceneListTest, ObjectsKeptAcrossLoadsSurvive) {
    auto& list = SceneList::Get();
    list.LoadNow(world, 0);
    GameObject* keep = world.CreateGameObject("Keeper");
    world.DontDestroyOnLoad(keep);
    // The second load clears what the first one brought in; Keeper was marked, so it stays.
    list.LoadNow(world, 1);
    EXPECT_TRUE(world.Find("/Keeper"));
    EXPECT_FALSE(world.Find("/First"));
}

TEST_F(SceneListTest, ABrokenSceneFileThrows) {
    std::ofstream(dir / "broken.json") << R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})";
    int i = SceneList::Get().Add("broken", dir / "broken.json");
    EXPECT_THROW(SceneList::Get().LoadNow(world, i), SceneError);
}

TEST(StateHashTest, FollowsNamesPosesActiveFlagsAndFields) {
    auto build = [](World& w) {
        SceneLoader::LoadText(w, R"({"objects": [
          {"name": "A", "position": [1, 2, 3], "components": [{"type": "Hashed", "count": 4, "label": "x"}],
           "children": [{"name": "B", "rotation": [0, 45, 0]}]}
        ]})",
                              "hash.json");
    };
    World w1;
    build(w1);
    const uint64_t base = StateHash(w1);
    {
        // A second world built from the same text shows that the hash depends on the content and
        // not on addresses or on the world object.
        World w2;
        build(w2);
        EXPECT_EQ(StateHash(w2), base) << "the same scene hashes the same";
    }
    // Makes one change to w1, expects another hash, then undoes it and expects the first hash
    // again. Each undo must restore the exact value, or the later checks would start from a
    // different state.
    auto changes = [&](const char* what, const std::function<void()>& change, const std::function<void()>& undo) {
        change();
        EXPECT_NE(StateHash(w1), base) << what;
        undo();
        EXPECT_EQ(StateHash(w1), base) << what << " undone";
    };
    GameObject* a = w1.Find("/A");
    GameObject* b = w1.Find("/A/B");
    auto* h = a->GetComponent<Hashed>();
    changes("an int field", [&] { h->count = 5; }, [&] { h->count = 4; });
    changes("a string field", [&] { h->label = "y"; }, [&] { h->label = "x"; });
    changes("a child's world pose through its parent", [&] { a->transform()->localPosition.x = 2; },
            [&] { a->transform()->localPosition.x = 1; });
    changes("a rotation", [&] { b->transform()->localRotation = Identity(); },
            [&] { b->transform()->localRotation = Euler({0, 45, 0}); });
    changes("the active flag", [&] { b->SetActive(false); }, [&] { b->SetActive(true); });
    changes("a component switched off", [&] { h->SetEnabled(false); }, [&] { h->SetEnabled(true); });
    changes("a name", [&] { b->name = "C"; }, [&] { b->name = "B"; });
    // A 64-bit hash is written as sixteen digits, leading zeros included, so 1 gives fifteen zeros
    // and a 1.
    EXPECT_EQ(HashHex(0x0123456789abcdefULL), "0123456789abcdef");
    EXPECT_EQ(HashHex(1), "0000000000000001");
}
