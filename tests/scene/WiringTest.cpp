// Required references: a scene that leaves one empty is turned away at load, naming the file, the
// component's place, the object and the field; optional ones may stay empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Reflect.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Raised by each WiredProbe that wakes. It is shared by the whole program, so a test that reads it
// sets it to zero first; otherwise wakes from an earlier load would be counted again.
int g_awakes = 0;

struct WiredProbe : Component {
    Ref<Transform> anchor;                // required
    std::vector<Ref<GameObject>> stops;   // required, at least one
    Ref<GameObject> peer;                 // optional
    void Awake() override { g_awakes++; }
    // Required() or a plain f() is all that tells the two kinds of field apart. The strings are
    // both the keys in the scene text and the words in the load error, so renaming one breaks the
    // expected messages below.
    template <class F> static void Reflect(F& f) {
        f.Required("anchor", &WiredProbe::anchor);
        f.Required("stops", &WiredProbe::stops);
        f("peer", &WiredProbe::peer);
    }
};

// The comma expression runs Register while statics are set up, so the type name is known before a
// test body loads a scene.
const bool kRegistered = (TypeRegistry::Get().Register<WiredProbe>("WiredProbe"), true);

// The fields are pasted right behind the type's value, so they must start with a comma. The probe
// ends up at /objects/2/children/0/components/0, on the object /Holder/Probe.
std::string Scene(const std::string& fields) {
    return R"({"objects": [
      {"name": "A"}, {"name": "B"},
      {"name": "Holder", "children": [
        {"name": "Probe", "components": [{"type": "WiredProbe")" + fields + R"(}]}]}]})";
}

// Gives "" when the load succeeds. Only SceneError is caught; another exception leaves the helper
// and fails the test. The world belongs to the caller, who can look at what a failed load left in
// it.
std::string LoadError(World& w, const std::string& text, const std::string& file = "wiring.json") {
    try {
        SceneLoader::LoadText(w, text, file);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Wiring, AnEmptyRequiredReferenceStopsTheLoadNamingObjectAndField) {
    struct Case {
        const char* name;
        const char* fields;
        const char* expected;
    };
    const Case cases[] = {
        {"reference left out", R"(, "stops": ["/A"])",
         "wiring.json: /objects/2/children/0/components/0: \"/Holder/Probe\" WiredProbe has no anchor: expected the "
         "path of the object it works with"},
        {"reference set to null", R"(, "anchor": null, "stops": ["/A"])", "\"/Holder/Probe\" WiredProbe has no anchor"},
        {"list left out", R"(, "anchor": "/A")",
         "\"/Holder/Probe\" WiredProbe has no stops: expected a list of object paths, at least one and none empty"},
        {"list empty", R"(, "anchor": "/A", "stops": [])", "\"/Holder/Probe\" WiredProbe has no stops"},
        {"list with a null", R"(, "anchor": "/A", "stops": ["/A", null])", "\"/Holder/Probe\" WiredProbe has no stops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_awakes = 0;
        World w;
        const std::string msg = LoadError(w, Scene(c.fields));
        // A substring search, so one case can spell out file, place and hint while the others give
        // only the part that differs.
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        // A and B are sound objects, yet they must be gone too: a load is all or nothing.
        EXPECT_EQ(w.ObjectCount(), 0u) << "nothing of the scene stays";
        EXPECT_EQ(g_awakes, 0) << "and nothing of it came up";
    }
}

TEST(Wiring, AWiredSceneLoadsWithItsOptionalReferencesEmptyAndCopiesKeepTheirWiring) {
    g_awakes = 0;
    World w;
    // The relative path counts from the probe's own object: the first ".." is Holder, the second
    // the top level, then A.
    ASSERT_EQ(LoadError(w, Scene(R"(, "anchor": "../../A", "stops": ["/A", "/B"])")), "");
    auto* probe = w.Find("/Holder/Probe")->GetComponent<WiredProbe>();
    EXPECT_EQ(probe->anchor.Get(), w.Find("/A")->transform());
    EXPECT_FALSE(probe->peer);
    EXPECT_EQ(g_awakes, 1);
    GameObject* copy = w.Instantiate(*w.Find("/Holder"));
    // Looked up from the copy's own transform, because the path /Holder/Probe also fits the
    // original.
    auto* copied = copy->transform()->Find("Probe")->gameObject()->GetComponent<WiredProbe>();
    // A lies outside the copied Holder, so the copy must point at the same A as the original does.
    EXPECT_EQ(copied->anchor.Get(), w.Find("/A")->transform());
    EXPECT_EQ(copied->stops.size(), 2u);
}

TEST(Wiring, AFaultInAnIncludedPartNamesThatFile) {
    const fs::path dir = fs::path(testing::TempDir()) / ("ice-wiring-" + std::to_string(::getpid()));
    fs::create_directories(dir / "parts");
    // The unnamed stream closes at the end of the statement, so the text is on disk before Check
    // reads it.
    std::ofstream(dir / "parts/probe.json") << R"({"objects": [{"name": "Probe", "components": [
        {"type": "WiredProbe", "stops": ["/A"]}]}]})";
    std::ofstream(dir / "scene.json") << R"({"objects": [{"name": "A"}, {"include": "parts/probe.json"}]})";
    std::string msg;
    try {
        SceneLoader::Check(dir / "scene.json");
    } catch (const SceneError& e) {
        msg = e.what();
    }
    // The place is counted within the part: /objects/0, although the include is the second entry
    // of scene.json. Had Check not thrown, msg would be empty and this would fail.
    EXPECT_NE(msg.find((dir / "parts/probe.json").string() + ": /objects/0/components/0: \"/Probe\" WiredProbe has no anchor"),
              std::string::npos)
        << msg;
    fs::remove_all(dir);
}
