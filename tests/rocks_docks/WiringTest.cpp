// A rock or dock wired wrong in its scene file stops the load with the object and the field named,
// instead of playing on without a word.
#include <gtest/gtest.h>

#include "tests/rocks_docks/RocksDocksFixture.h"

namespace {

// `text` with the first `from` replaced by `to`.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    // Only the first match changes. The rock stands before the dock in the scene, so a key both
    // have, such as moneyDepotRef, is removed from the rock. Without a match the text comes back
    // as it was, which the caller checks for.
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Wiring, AMissingRequiredReferenceNamesTheObjectAndTheField) {
    struct Case {
        const char* name;
        // `expected` is a part of the error message, not the whole of it.
        std::string from, to, expected;
    };
    // Each `from` must match Scene() character for character and takes its trailing comma along,
    // so the rest remains valid JSON. The _unlocker row writes null instead, to show that a null
    // reference is reported like an absent one.
    const Case cases[] = {
        {"a rock without its depot", "\"moneyDepotRef\": \"./Depot\",", "",
         "\"/Rocks/Rock1\" PenguinRock has no moneyDepotRef: expected the path of the object it works with"},
        {"a rock without its zone", "\"_unlocker\": \"./Zone\",", "\"_unlocker\": null,", "\"/Rocks/Rock1\" PenguinRock has no _unlocker"},
        {"a rock without its troop", "\"penguinManager\": \"./Troop\",", "", "\"/Rocks/Rock1\" PenguinRock has no penguinManager"},
        {"a dock without its visitors", "\"iceDockAiManager\": \"./Visitors\",", "",
         "\"/Docks/Dock1\" IceDock has no iceDockAiManager"},
        {"a dock without its registry", "\"parentManager\": \"/Docks\",", "", "\"/Docks/Dock1\" IceDock has no parentManager"},
        {"a rock's structure without its builder", "\"totalMeltTime\": 60, \"builder\": \".\",", "\"totalMeltTime\": 60,",
         "\"/Rocks/Rock1/Ice\" PenguinRocksBuilder has no builder"},
        {"a dock's structure without its dock", "\"parentIceDock\": \"/Docks/Dock1\", \"progressText\"", "\"progressText\"",
         "\"/Docks/Dock1/Ice\" IceDockBuildScript has no parentIceDock"},
    };
    const std::string good = rockstest::Scene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = ReplaceFirst(good, c.from, c.to);
        // Catches a row whose `from` no longer occurs in the scene.
        ASSERT_NE(text, good);
        // A new world per case keeps objects from a load that stopped halfway out of the next one.
        eng::World world;
        try {
            eng::SceneLoader::LoadText(world, text, "rocks-test.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const eng::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // The scene as the fixture has it loads.
    eng::World world;
    EXPECT_NO_THROW(eng::SceneLoader::LoadText(world, good, "rocks-test.json"));
}

}  // namespace
