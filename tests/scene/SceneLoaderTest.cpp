// Scene files: objects, fields and references, templates and includes, and the message of every fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Reflect.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A plain struct nested in SceneProbe, not a component. It has its own Reflect, so the loader can
// go into it field by field and a fault inside gets a longer path, such as .../settings/level.
struct ProbeSettings {
    int level = 0;
    std::string label;
    template <class F> static void Reflect(F& f) {
        f("level", &ProbeSettings::level);
        f("label", &ProbeSettings::label);
    }
};

// The values leave out 2 and 3, so a check that merely tested the range 0 to 4 would let a wrong 2
// through; the bad-input test expects 2 to be refused.
enum class ProbeMode { Idle = 0, Busy = 1, Stopped = 4 };
// Lists the values a scene file may give. The argument picks the overload by type; its value is
// not used. The error text "one of 0, 1, 4" follows this list.
constexpr auto EnumValues(ProbeMode) { return std::array{ProbeMode::Idle, ProbeMode::Busy, ProbeMode::Stopped}; }

// A component with one field of every kind the loader must set.
struct SceneProbe : Component {
    int MaxIceCount = 0;
    float speed = 0;
    bool flag = false;
    std::string title;
    Vec3 offset{0};
    Quat turn = Identity();
    Color tint;
    ProbeMode mode = ProbeMode::Idle;
    std::vector<int> counts;
    ProbeSettings settings;
    // The three kinds of reference are all written as an object path. Target takes the object,
    // Anchor its transform and Peer its SceneProbe component.
    Ref<GameObject> Target;
    Ref<Transform> Anchor;
    Ref<SceneProbe> Peer;
    std::vector<Ref<GameObject>> Items;

    // What the component found when it came up.
    bool awoke = false;
    // Recorded during Awake, because afterwards a test could not tell whether the reference was
    // set before or after it.
    bool targetSetAtAwake = false;
    size_t objectsAtAwake = 0;
    void Awake() override {
        awoke = true;
        targetSetAtAwake = static_cast<bool>(Target);
        objectsAtAwake = World::Current().ObjectCount();
    }

    // The strings are the keys a scene file uses. Their order matters too: the unknown-field
    // message lists them as "MaxIceCount, speed," and so on.
    template <class F> static void Reflect(F& f) {
        f("MaxIceCount", &SceneProbe::MaxIceCount);
        f("speed", &SceneProbe::speed);
        f("flag", &SceneProbe::flag);
        f("title", &SceneProbe::title);
        f("offset", &SceneProbe::offset);
        f("turn", &SceneProbe::turn);
        f("tint", &SceneProbe::tint);
        f("mode", &SceneProbe::mode);
        f("counts", &SceneProbe::counts);
        f("settings", &SceneProbe::settings);
        f("Target", &SceneProbe::Target);
        f("Anchor", &SceneProbe::Anchor);
        f("Peer", &SceneProbe::Peer);
        f("Items", &SceneProbe::Items);
    }
};

// A class with a field called "type", set through the {"ClassName": {...}} form.
struct TypedProbe : Component {
    // In the usual form the key "type" names the class, so this field can't be reached there;
    // {"TypedProbe": {"type": 5}} keeps the two apart.
    int type = 0;
    template <class F> static void Reflect(F& f) { f("type", &TypedProbe::type); }
};

// Counts CountingProbe awakenings over the whole process, so a test that reads it sets it to 0
// first.
int g_awakes = 0;
struct CountingProbe : Component {
    void Awake() override { g_awakes++; }
};

// Registration runs at program start through the comma expression. It must come before a scene
// names one of these classes, and the "did you mean" hint for SceneProbeX depends on it as well.
const bool kRegistered = (TypeRegistry::Get().Register<SceneProbe>("SceneProbe"),
                          TypeRegistry::Get().Register<TypedProbe>("TypedProbe"),
                          TypeRegistry::Get().Register<CountingProbe>("CountingProbe"), true);

// Gives a new, empty folder. The name separates the tests, the process id separates runs side by
// side, and remove_all clears what an earlier run with the same id left.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::path(testing::TempDir()) / ("ice-scene-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Makes missing parent folders, so a path such as parts/mine.json works, and replaces an existing
// file. The stream closes with the statement, so the text is written out before a loader opens the
// file.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Returns the message of the SceneError, or an empty string when the text loaded. Another type of
// exception passes through and fails the test.
std::string LoadError(World& w, const std::string& text, const std::string& file = "test.json") {
    try {
        SceneLoader::LoadText(w, text, file);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

bool Near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; }

struct SceneLoaderTest : ::testing::Test {
    World world;
};

}  // namespace

// One scene sets each kind of field in SceneProbe except the references, which have a test of
// their own, together with the keys of the object itself.
TEST_F(SceneLoaderTest, ObjectsTransformsAndEveryFieldKind) {
    SceneLoader::LoadText(world, R"({"objects": [
      {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "tag": "Building",
       "children": [
         {"name": "Child", "position": [1, 0, 0], "active": false,
          "components": [{"type": "SceneProbe", "MaxIceCount": 10, "speed": 2.5, "flag": true, "title": "Mine",
                          "offset": [1, 2, 3], "turn": [0, 0, 90], "tint": "#FF000080", "mode": 1,
                          "counts": [3, 4], "settings": {"level": 7, "label": "deep"}, "enabled": false,
                          "// why": "comments are skipped"}]}
       ]},
      {"name": "Typed", "components": [{"TypedProbe": {"type": 5}}]}
    ]})",
                          "fields.json");
    GameObject* root = world.Find("/Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag, "Building");
    GameObject* child = world.Find("/Root/Child");
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->activeSelf());
    // The child's local x of 1 becomes -2 in z under a parent turned 90 degrees and scaled 2.
    EXPECT_TRUE(Near(child->transform()->position(), Vec3(1, 2, 1)));
    auto* p = child->GetComponent<SceneProbe>();
    ASSERT_TRUE(p);
    // "enabled" is accepted beside the reflected fields although SceneProbe's Reflect does not
    // list it.
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->MaxIceCount, 10);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->title, "Mine");
    EXPECT_TRUE(Near(p->offset, Vec3(1, 2, 3)));
    // The file gives angles in degrees. Turning the x axis 90 degrees about z gives the y axis;
    // comparing the turned vector avoids the two signs a quaternion may have for one rotation.
    EXPECT_TRUE(Near(p->turn * Vec3(1, 0, 0), Vec3(0, 1, 0)));
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    // The digits are red, green, blue and alpha: FF is 255, so red is 1, and 80 is 128, so alpha
    // is 128/255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->mode, ProbeMode::Busy);
    EXPECT_EQ(p->counts, (std::vector<int>{3, 4}));
    EXPECT_EQ(p->settings.level, 7);
    EXPECT_EQ(p->settings.label, "deep");
    EXPECT_EQ(world.Find("/Typed")->GetComponent<TypedProbe>()->type, 5);
}

// A path from "/" starts at the top of the scene, "./" at the object that holds the component and
// "../" at that object's parent. For User, a root object, "../Later" is therefore another root
// object.
TEST_F(SceneLoaderTest, ReferencesByPathResolveAfterTheWholeTreeExists) {
    SceneLoader::LoadText(world, R"({"objects": [
      {"name": "User", "components": [{"type": "SceneProbe",
          "Target": "/Later/Deep", "Anchor": "./Hand", "Peer": "../Later", "Items": ["/Later", "./Hand", null]}],
       "children": [{"name": "Hand"}]},
      {"name": "Later", "components": [{"type": "SceneProbe", "Target": null, "Peer": "."}],
       "children": [{"name": "Deep"}]}
    ]})",
                          "refs.json");
    auto* user = world.Find("/User")->GetComponent<SceneProbe>();
    auto* later = world.Find("/Later")->GetComponent<SceneProbe>();
    EXPECT_EQ(user->Target.Get(), world.Find("/Later/Deep")) << "a reference to an object further down the file";
    EXPECT_EQ(user->Anchor.Get(), world.Find("/User/Hand")->transform());
    EXPECT_EQ(user->Peer.Get(), later) << "a component reference takes that component of the object";
    ASSERT_EQ(user->Items.size(), 3u);
    EXPECT_EQ(user->Items[0].Get(), world.Find("/Later"));
    EXPECT_EQ(user->Items[1].Get(), world.Find("/User/Hand"));
    // A null in a list keeps its place as an empty reference, which is why Items still has three
    // entries.
    EXPECT_FALSE(user->Items[2]);
    EXPECT_FALSE(later->Target);
    EXPECT_EQ(later->Peer.Get(), later);
    // Components came up once everything existed, with their references already set.
    EXPECT_TRUE(user->awoke);
    EXPECT_TRUE(user->targetSetAtAwake);
    // User, Hand, Later and Deep all exist when User's Awake runs, though User comes first in the
    // file.
    EXPECT_EQ(user->objectsAtAwake, 4u);
}

// Inner is active itself, but its parent is not. Its Awake is held back until Hidden is shown, so
// the count goes from 1 to 2.
TEST_F(SceneLoaderTest, HiddenObjectsComeUpWhenFirstShown) {
    g_awakes = 0;
    SceneLoader::LoadText(world, R"({"objects": [
      {"name": "Shown", "components": [{"type": "CountingProbe"}]},
      {"name": "Hidden", "active": false, "children": [{"name": "Inner", "components": [{"type": "CountingProbe"}]}]}
    ]})",
                          "hidden.json");
    EXPECT_EQ(g_awakes, 1);
    world.Find("/Hidden")->SetActive(true);
    EXPECT_EQ(g_awakes, 2);
}

// Mine 1 copies an object that comes later in the file, and Mine 2 copies Mine 1, itself a copy,
// so the result may not depend on the order of the objects.
TEST_F(SceneLoaderTest, TemplatesCopySubtreesWithOverridesAndTheirOwnReferences) {
    SceneLoader::LoadText(world, R"({"objects": [
      {"template": "/Templates/Mine", "name": "Mine 1", "position": [5, 0, 0]},
      {"template": "/Mine 1", "name": "Mine 2", "position": [10, 0, 0], "rotation": [0, 180, 0], "active": false},
      {"name": "Templates", "active": false, "children": [
        {"name": "Mine", "position": [0, 0, 9], "tag": "Mine",
         "components": [{"type": "SceneProbe", "MaxIceCount": 4, "Target": "./Depot", "Peer": "/Boss"}],
         "children": [{"name": "Depot", "position": [0, 0, 1]}]}
      ]},
      {"name": "Boss", "components": [{"type": "SceneProbe", "Target": "/Mine 2/Depot"}]}
    ]})",
                          "templates.json");
    GameObject* m1 = world.Find("/Mine 1");
    GameObject* m2 = world.Find("/Mine 2");
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->tag, "Mine") << "keys not overridden come from the template";
    EXPECT_TRUE(m1->activeSelf()) << "the copy's own active flag is the object's default, not the hidden parent's";
    EXPECT_FALSE(m2->activeSelf());
    // The override replaces the template's position (0, 0, 9) and is not added to it.
    EXPECT_TRUE(Near(m1->transform()->position(), Vec3(5, 0, 0)));
    // Depot's local (0, 0, 1) turned 180 degrees about y is (0, 0, -1); with Mine 2 at (10, 0, 0)
    // that gives (10, 0, -1).
    EXPECT_TRUE(Near(world.Find("/Mine 2/Depot")->transform()->position(), Vec3(10, 0, -1)));
    auto* p1 = m1->GetComponent<SceneProbe>();
    auto* p2 = m2->GetComponent<SceneProbe>();
    EXPECT_EQ(p1->MaxIceCount, 4);
    EXPECT_EQ(p1->Target.Get(), world.Find("/Mine 1/Depot")) << "relative references point into each copy";
    EXPECT_EQ(p2->Target.Get(), world.Find("/Mine 2/Depot"));
    // An absolute path means the same object from whichever copy it is read.
    EXPECT_EQ(p1->Peer.Get(), world.Find("/Boss")->GetComponent<SceneProbe>());
    EXPECT_EQ(world.Find("/Boss")->GetComponent<SceneProbe>()->Target.Get(), world.Find("/Mine 2/Depot"))
        << "a copy can be referenced like any object";
    EXPECT_TRUE(world.Find("/Templates/Mine"));
}

// The same file is included twice. The keys next to "include" override those of its root object,
// so the two copies differ in name and place while their "./Depot" references stay within each
// copy.
TEST_F(SceneLoaderTest, IncludesReadAnotherFileRelativeToTheIncludingOne) {
    fs::path dir = TempDir("include");
    Write(dir / "parts/mine.json", R"({"objects": [{"name": "Mine", "components": [{"type": "SceneProbe",
        "MaxIceCount": 3, "Target": "./Depot"}], "children": [{"name": "Depot"}]}]})");
    Write(dir / "main.json", R"({"objects": [
      {"include": "parts/mine.json", "name": "East Mine", "position": [4, 0, 0]},
      {"include": "parts/mine.json", "name": "West Mine", "position": [-4, 0, 0]}
    ]})");
    SceneLoader::LoadFile(world, dir / "main.json");
    auto* east = world.Find("/East Mine")->GetComponent<SceneProbe>();
    auto* west = world.Find("/West Mine")->GetComponent<SceneProbe>();
    EXPECT_EQ(east->MaxIceCount, 3);
    EXPECT_EQ(east->Target.Get(), world.Find("/East Mine/Depot"));
    EXPECT_EQ(west->Target.Get(), world.Find("/West Mine/Depot"));
    EXPECT_TRUE(Near(world.Find("/West Mine")->transform()->position(), Vec3(-4, 0, 0)));
}

// Four faults: a wrong value inside an included file, a file that includes itself, an included
// file with two roots and a missing file. The first two are reported against the included file,
// the others against the file and key that asked for it.
TEST_F(SceneLoaderTest, FaultsInIncludedFilesNameThatFile) {
    fs::path dir = TempDir("include-bad");
    Write(dir / "bad.json", R"({"objects": [{"name": "X", "components": [{"type": "SceneProbe", "speed": "fast"}]}]})");
    Write(dir / "loop.json", R"({"objects": [{"include": "loop.json"}]})");
    Write(dir / "two.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    Write(dir / "a.json", R"({"objects": [{"include": "bad.json"}]})");
    Write(dir / "b.json", R"({"objects": [{"include": "loop.json"}]})");
    Write(dir / "c.json", R"({"objects": [{"name": "P", "children": [{"include": "two.json"}]}]})");
    Write(dir / "d.json", R"({"objects": [{"include": "missing.json"}]})");
    auto err = [&](const char* f) {
        try {
            SceneLoader::LoadFile(world, dir / f);
        } catch (const SceneError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    std::string a = err("a.json");
    // The JSON path starts again at the root of bad.json and does not run on from a.json.
    EXPECT_NE(a.find((dir / "bad.json").string() + ": /objects/0/components/0/speed: expected a number"), std::string::npos) << a;
    std::string b = err("b.json");
    EXPECT_NE(b.find("loop.json: /objects/0/include: expected a file that does not include itself"), std::string::npos) << b;
    std::string c = err("c.json");
    EXPECT_NE(c.find("c.json: /objects/0/children/0/include: expected a file with exactly one root object (it has 2)"),
              std::string::npos) << c;
    std::string d = err("d.json");
    EXPECT_NE(d.find("d.json: /objects/0/include: expected a readable scene file"), std::string::npos) << d;
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// A device or a FIFO named where a scene file belongs used to be read for ever or to hang the open.
// A writer opens the FIFO after a while, so a loader that blocks on it ends late with another message.
TEST_F(SceneLoaderTest, IncludesAndScenesMustBeRegularFiles) {
    fs::path dir = TempDir("not-files");
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.json");
    std::atomic<bool> done{false};
    std::thread unblock([&] {
        // Waits for done, but 300 * 10 ms = 3 s at most, so a loader stuck in opening the FIFO is
        // freed and the test can fail instead of hanging.
        for (int i = 0; i < 300 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader has it open, so
        // this thread cannot hang after a good run. If a reader is waiting, the open and close
        // give it an end of file.
        const int fd = ::open((dir / "fifo.json").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    struct Case {
        std::string include;
        const char* kind;
    };
    const Case cases[] = {
        {"/dev/zero", "a character device"},
        {(dir / "fifo.json").string(), "a FIFO"},
        {"folder.json", "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // The raw string stops at the opening quote of the path, and the plain string closes the
        // quote and the brackets. main.json is written anew for each case.
        Write(dir / "main.json", R"({"objects": [{"name": "P", "children": [{"include": ")" + c.include + "\"}]}]}");
        std::string msg;
        try {
            SceneLoader::LoadFile(world, dir / "main.json");
        } catch (const SceneError& e) {
            msg = e.what();
        }
        // The fault belongs to the include key that named the path, so main.json and its JSON path
        // are reported.
        EXPECT_NE(msg.find("main.json: /objects/0/children/0/include: expected a readable scene file ("), std::string::npos) << msg;
        EXPECT_NE(msg.find(std::string("not a regular file (") + c.kind + ")"), std::string::npos) << msg;
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
    EXPECT_THROW(SceneLoader::Check(dir / "fifo.json"), SceneError) << "the scene itself";
    // Ends the helper's wait within about one 10 ms step. The join is needed because destroying a
    // thread that can still be joined ends the program.
    done = true;
    unblock.join();
}

// Every fault: one message with the file, the JSON path and what was expected; nothing stays loaded.
TEST_F(SceneLoaderTest, BadInputNamesFilePathAndExpectation) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    // In the invalid JSON, column 16 is the "}" after the trailing comma, counted from 1.
    // 18446744073709551615 is 2^64 - 1 and would turn into -1 in a signed 64-bit integer, so the
    // range has to be checked before narrowing. The colours "#FF-1FF" and "#FF 1FF" have the right
    // length but hold a sign or a space, which number parsers such as strtol accept.
    const Case cases[] = {
        {"invalid JSON", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "bad.json: line 2, column 16: expected valid JSON"},
        {"not a scene", "[1, 2]", "bad.json: top level: expected an object {\"objects\": [...]}"},
        {"no objects", "{\"object\": []}", "bad.json: /object: expected only \"objects\" at the top level"},
        {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
         "bad.json: /objects/0/positon: expected an object key (name, active, position"},
        {"unknown component", R"({"objects": [{"name": "A"}, {"components": [{"type": "SceneProbeX"}]}]})",
         "bad.json: /objects/1/components/0/type: expected a registered component class (did you mean \"SceneProbe\"?), found \"SceneProbeX\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCont": 1}]}]})",
         "bad.json: /objects/0/components/0/MaxIceCont: expected a field of SceneProbe (did you mean \"MaxIceCount\"?); its fields: MaxIceCount, speed,"},
        {"wrong type", R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCount": "ten"}]}]})",
         "bad.json: /objects/0/components/0/MaxIceCount: expected an integer, found \"ten\""},
        {"fraction for an integer", R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCount": 1.5}]}]})",
         "bad.json: /objects/0/components/0/MaxIceCount: expected an integer, found 1.5"},
        {"short vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "bad.json: /objects/0/position: expected an array of 3 numbers, found [1,2]"},
        {"vector element", R"({"objects": [{"name": "A", "scale": [1, "x", 3]}]})",
         "bad.json: /objects/0/scale/1: expected a number, found \"x\""},
        {"active flag", R"({"objects": [{"name": "A", "active": "yes"}]})",
         "bad.json: /objects/0/active: expected true or false"},
        {"nested struct field", R"({"objects": [{"components": [{"type": "SceneProbe", "settings": {"level": "high"}}]}]})",
         "bad.json: /objects/0/components/0/settings/level: expected an integer"},
        {"missing reference", R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"components": [{"type": "SceneProbe", "Target": "/A/Nope"}]}]}]})",
         "bad.json: /objects/1/children/0/components/0/Target: expected the path of an object in the scene (nothing at \"/A/Nope\")"},
        {"reference without a root", R"({"objects": [{"components": [{"type": "SceneProbe", "Target": "A"}]}]})",
         "bad.json: /objects/0/components/0/Target: expected an object path starting with \"/\", \"./\" or \"../\", found \"A\""},
        {"reference to an object without the component", R"({"objects": [{"name": "A"}, {"components": [{"type": "SceneProbe", "Peer": "/A"}]}]})",
         "bad.json: /objects/1/components/0/Peer: expected an object with the referenced component at \"/A\""},
        {"reference in a list", R"({"objects": [{"components": [{"type": "SceneProbe", "Items": ["/Gone"]}]}]})",
         "bad.json: /objects/0/components/0/Items/0: expected the path of an object in the scene"},
        {"component without type", R"({"objects": [{"components": [{"MaxIceCount": 1, "speed": 2}]}]})",
         "bad.json: /objects/0/components/0: expected a component {\"type\": \"ClassName\""},
        {"components not a list", R"({"objects": [{"components": {"type": "SceneProbe"}}]})",
         "bad.json: /objects/0/components: expected an array of components"},
        {"the transform as a component", R"({"objects": [{"components": [{"type": "Transform"}]}]})",
         "bad.json: /objects/0/components/0/type: expected a component class; the transform is the object's position"},
        {"template to nothing", R"({"objects": [{"template": "/Nowhere"}]})",
         "bad.json: /objects/0/template: expected the path of an object in this scene to copy (nothing at \"/Nowhere\")"},
        {"template with components", R"({"objects": [{"name": "A"}, {"template": "/A", "components": []}]})",
         "bad.json: /objects/1/components: expected only name, active, position, rotation, scale and tag next to \"template\""},
        {"template copying itself", R"({"objects": [{"name": "A", "children": [{"template": "/A"}]}]})",
         "bad.json: /objects/0/children/0/template: expected a template that does not contain this copy of itself"},
        {"integer past 32 bits", R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCount": 10000000000}]}]})",
         "bad.json: /objects/0/components/0/MaxIceCount: expected an integer from -2147483648 to 2147483647, found 10000000000"},
        {"integer past 64 bits", R"({"objects": [{"components": [{"type": "SceneProbe", "counts": [1, 18446744073709551615]}]}]})",
         "bad.json: /objects/0/components/0/counts/1: expected an integer from -2147483648 to 2147483647"},
        {"integer below range", R"({"objects": [{"components": [{"type": "SceneProbe", "settings": {"level": -2147483649}}]}]})",
         "bad.json: /objects/0/components/0/settings/level: expected an integer from -2147483648 to 2147483647"},
        {"float past float range", R"({"objects": [{"components": [{"type": "SceneProbe", "speed": -1e39}]}]})",
         "bad.json: /objects/0/components/0/speed: expected a number from -3.40282e+38 to 3.40282e+38, found -1e+39"},
        {"vector element past float range", R"({"objects": [{"name": "A", "position": [0, 1e300, 0]}]})",
         "bad.json: /objects/0/position/1: expected a number from -3.40282e+38 to 3.40282e+38"},
        {"enum value it does not have", R"({"objects": [{"components": [{"type": "SceneProbe", "mode": 2}]}]})",
         "bad.json: /objects/0/components/0/mode: expected an enum value: one of 0, 1, 4, found 2"},
        {"enum value past 64 bits", R"({"objects": [{"components": [{"type": "SceneProbe", "mode": 18446744073709551615}]}]})",
         "bad.json: /objects/0/components/0/mode: expected an enum value: one of 0, 1, 4"},
        {"enum as a fraction", R"({"objects": [{"components": [{"type": "SceneProbe", "mode": 1.5}]}]})",
         "bad.json: /objects/0/components/0/mode: expected an enum value: one of 0, 1, 4, found 1.5"},
        {"control bytes in a value", R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCount": "\u001b[2J\u0007"}]}]})",
         "bad.json: /objects/0/components/0/MaxIceCount: expected an integer, found \"\\x1b[2J\\x07\""},
        {"control bytes in a key", R"({"objects": [{"name": "A", "\u001b]0;x\u0007": 1}]})",
         "bad.json: /objects/0/\\x1b]0;x\\x07: expected an object key"},
        {"colour digit that is not hexadecimal", R"({"objects": [{"components": [{"type": "SceneProbe", "tint": "#1G2233"}]}]})",
         "bad.json: /objects/0/components/0/tint: expected hexadecimal colour digits"},
        {"colour digits with a sign", R"({"objects": [{"components": [{"type": "SceneProbe", "tint": "#FF-1FF"}]}]})",
         "bad.json: /objects/0/components/0/tint: expected hexadecimal colour digits"},
        {"colour digits with a space", R"({"objects": [{"components": [{"type": "SceneProbe", "tint": "#FF 1FF"}]}]})",
         "bad.json: /objects/0/components/0/tint: expected hexadecimal colour digits"},
        {"fault inside a template source", R"({"objects": [{"name": "T", "components": [{"type": "SceneProbe", "flag": 1}]}, {"template": "/T"}]})",
         "bad.json: /objects/0/components/0/flag: expected true or false, found 1"},
    };
    for (const Case& c : cases) {
        g_awakes = 0;
        std::string text = std::string(c.text);
        // A counting component at the end of the good part shows that nothing came up.
        std::string msg = LoadError(world, text, "bad.json");
        // The expected text must start the message, so file and path come first; a case may leave
        // off the end.
        EXPECT_EQ(msg.find(c.message), 0u) << c.what << "\n  got:  " << msg << "\n  want: " << c.message;
        EXPECT_EQ(world.ObjectCount(), 0u) << c.what << ": a broken scene leaves nothing behind";
    }
}

// Scenes built to take the loader down: each stops at once with a short message naming the file
// and the place, and leaves nothing behind.
TEST_F(SceneLoaderTest, DeepAndExplodingScenesStopWithABoundedMessage) {
    fs::path dir = TempDir("hostile");
    // Wraps a leaf in the given number of objects. Each level adds two to the JSON depth, an
    // object and its children array.
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; i++) {
            open += R"({"name": "N", "children": [)";
            close += "]}";
        }
        return R"({"objects": [)" + open + R"({"name": "Leaf"})" + close + "]}";
    };
    // Each level holds two copies of the one below: 2^30 objects asked for by 30 short lines.
    std::string doubling = R"({"objects": [{"name": "T0"})";
    // T0 is one object and each later one holds 2n + 1, where n is the size of the one before. T0
    // to T15 come to 131054 objects; T16 with its first copy brings 196590, and the second copy of
    // 65535 passes 200000. That is why the expected fault is at /objects/16/children/1.
    for (int i = 1; i <= 30; i++)
        doubling += ", {\"name\": \"T" + std::to_string(i) + "\", \"children\": [{\"template\": \"/T" + std::to_string(i - 1) +
                    "\"}, {\"template\": \"/T" + std::to_string(i - 1) + "\"}]}";
    Write(dir / "doubling.json", doubling + "]}");
    Write(dir / "inc0.json", R"({"objects": [{"name": "Leaf"}]})");
    // The same doubling made with includes. The files all differ, so the check for a file that
    // includes itself does not catch it and the object count has to.
    for (int i = 1; i <= 30; i++)
        Write(dir / ("inc" + std::to_string(i) + ".json"),
              "{\"objects\": [{\"name\": \"I\", \"children\": [{\"include\": \"inc" + std::to_string(i - 1) +
                  ".json\"}, {\"include\": \"inc" + std::to_string(i - 1) + ".json\"}]}]}");
    // A chain of files, each one object deeper.
    Write(dir / "chain60.json", R"({"objects": [{"name": "End"}]})");
    // The root of chain0 is at depth 1 and that of chain47 at depth 48, so the child of chain47
    // would be the 49th. The fault is therefore reported in chain47.json, before the end of the
    // chain.
    for (int i = 59; i >= 0; i--)
        Write(dir / ("chain" + std::to_string(i) + ".json"),
              "{\"objects\": [{\"name\": \"C\", \"children\": [{\"include\": \"chain" + std::to_string(i + 1) + ".json\"}]}]}");
    // A wrong value nested deep inside a field: the message quotes only its start.
    std::string deepValue(100, '[');
    // The value adds 100 arrays to the five levels around it, 105 in all, which is under the limit
    // of 128. It therefore gets past the nesting check and fails as a wrong type.
    deepValue += std::string(100, ']');
    Write(dir / "deep-value.json", R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCount": )" + deepValue + "}]}]}");
    Write(dir / "huge-value.json",
          R"({"objects": [{"components": [{"type": "SceneProbe", "MaxIceCount": ")" + std::string(1 << 20, 'x') + "\"}]}]}");
    Write(dir / "deep-tree.json", nested(10000));
    // 60 levels make a JSON depth of 2 * 60 + 3 = 123, under 128, so this file passes that limit
    // and is stopped by the one of 48 objects.
    Write(dir / "deep-objects.json", nested(60));

    struct Case {
        const char* file;
        std::string message;  // the start of it
    };
    const Case cases[] = {
        {"deep-tree.json", (dir / "deep-tree.json").string() + ": /objects/0/children/0/children/0/"},
        {"deep-tree.json", "expected arrays and objects nested at most 128 deep"},
        {"deep-objects.json", (dir / "deep-objects.json").string() + ": /objects/0/children/0/"},
        {"deep-objects.json", "expected objects nested at most 48 deep (children, includes and template copies together)"},
        {"chain0.json", "chain47.json: /objects/0/children/0: expected objects nested at most 48 deep"},
        {"doubling.json", "doubling.json: /objects/16/children/1/template: expected a scene of at most 200000 objects"},
        {"inc30.json", "inc"},
        {"inc30.json", "expected a scene of at most 200000 objects (includes and template copies counted each time)"},
        {"deep-value.json", "deep-value.json: /objects/0/components/0/MaxIceCount: expected an integer, found [[[[[[[[[["},
        {"huge-value.json", "huge-value.json: /objects/0/components/0/MaxIceCount: expected an integer, found \"xxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string msg;
        try {
            SceneLoader::LoadFile(world, dir / c.file);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            msg = e.what();
        }
        // Searched for anywhere in the message, because some cases leave out the folder and others
        // hold a part from the middle.
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        // A full path down to JSON depth 129 would hold "/children/0" 63 times, about 700
        // characters, so the path has to be cut as well as the value.
        EXPECT_LT(msg.size(), 400u) << "a short message: " << msg.substr(0, 400);
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
}

// The faulty reference is in the last object, and references resolve after the whole tree is
// built, so A and B exist by then and have to be removed again without their Awake.
TEST_F(SceneLoaderTest, AFaultLeavesEarlierObjectsAndNothingComesUp) {
    GameObject* kept = world.CreateGameObject("Kept");
    g_awakes = 0;
    std::string msg = LoadError(world, R"({"objects": [
      {"name": "A", "components": [{"type": "CountingProbe"}], "children": [{"name": "B", "components": [{"type": "CountingProbe"}]}]},
      {"name": "C", "components": [{"type": "SceneProbe", "Target": "/Missing"}]}
    ]})");
    EXPECT_NE(msg.find("/objects/1/components/0/Target"), std::string::npos) << msg;
    EXPECT_EQ(g_awakes, 0);
    ASSERT_EQ(world.ObjectCount(), 1u);
    // Comparing the pointer shows that Kept is the very object made before the load.
    EXPECT_EQ(world.objects()[0].get(), kept);
    // The world goes on loading normally afterwards.
    SceneLoader::LoadText(world, R"({"objects": [{"name": "D", "components": [{"type": "CountingProbe"}]}]})", "ok.json");
    // A loading state left over from the failed load would show here or in IsLoading.
    EXPECT_EQ(g_awakes, 1);
    EXPECT_FALSE(world.IsLoading());
}

TEST_F(SceneLoaderTest, UnreadableFileAndCheck) {
    fs::path dir = TempDir("check");
    try {
        SceneLoader::LoadFile(world, dir / "absent.json");
        FAIL() << "no error for a missing file";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.json: cannot be read"), std::string::npos) << e.what();
    }
    Write(dir / "good.json", R"({"objects": [{"name": "A", "components": [{"type": "CountingProbe"}]}]})");
    Write(dir / "bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    g_awakes = 0;
    {
        // Check builds in a scratch world of its own; make a World for the game afterwards.
        SceneLoader::Check(dir / "good.json");
        EXPECT_THROW(SceneLoader::Check(dir / "bad.json"), SceneError);
    }
    EXPECT_EQ(g_awakes, 0) << "checking brings nothing up";
    // Once Check's scratch world is gone, the fixture's world must be the current one again.
    EXPECT_EQ(&World::Current(), &world);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(AssetsRootTest, RepositoryScenesAreFoundAndLoad) {
    // The repository's own scenes load with every component they name.
    fs::path scenes = AssetsRoot() / "scenes";
    ASSERT_TRUE(fs::is_directory(scenes)) << scenes;
    // Counts the files checked, so that a folder without scenes cannot pass.
    int n = 0;
    for (auto& e : fs::directory_iterator(scenes)) {
        if (e.path().extension() != ".json") continue;
        n++;
        // One broken scene does not stop the loop, so the others are still checked, each named by
        // its path.
        EXPECT_NO_THROW(SceneLoader::Check(e.path())) << e.path();
    }
    EXPECT_GE(n, 2);
    // The root is shared by the whole process, so the test clears it again at the end for the
    // tests that follow.
    SetAssetsRoot("/elsewhere");
    EXPECT_EQ(AssetsRoot(), fs::path("/elsewhere"));
    SetAssetsRoot({});
}
