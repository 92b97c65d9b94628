// The island scene with one reference of its wiring taken out: it is turned away when it loads,
// naming the file, the object and the field, and nothing of it stays or comes up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "island/player/PlayerController.h"

namespace {

const std::string kIsland = ICE_SOURCE_DIR "/assets/scenes/island.json";

std::string ReadIsland() {
    std::ifstream in(kIsland);
    return {std::istreambuf_iterator<char>(in), {}};
}

// `text` with the first place of `from` changed to `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// `load` must turn the scene away with a message that starts with `file` and the component's place
// and says `expected`, leaving nothing of the scene in `world`.
template <class Load>
void ExpectRefused(eng::World& world, Load load, const std::string& file, const char* expected) {
    try {
        load();
        ADD_FAILURE() << "the miswired scene loaded";
    } catch (const eng::SceneError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(expected), std::string::npos) << msg;
        EXPECT_EQ(msg.rfind(file + ": /objects/", 0), 0u) << "the file and the component's place: " << msg;
    }
    EXPECT_EQ(world.ObjectCount(), 0u) << "nothing of the broken scene stays";
}

TEST(Wiring, TheIslandWithAReferenceMissingNamesTheObjectAndTheField) {
    const std::string island = ReadIsland();
    ASSERT_FALSE(island.empty());
    {
        eng::World world;
        ASSERT_NO_THROW(eng::SceneLoader::LoadText(world, island, kIsland)) << "the island as shipped is wired";
    }
    struct Case {
        const char* from;      // the first place of this text in the island's wiring...
        const char* to;        // ...becomes this
        const char* expected;  // what the message says: the object, the component, the field
    };
    const Case cases[] = {
        {"\"joystick\": \".\",", "", "\"/Player\" PlayerController has no joystick"},
        {"\"uiMax\": \"./MaxBoard\",", "", "\"/Player\" StackManager has no uiMax"},
        {"\"speedScrObj\": \"/Assets/SpeedCounter\",", "", "\"/Player\" PlayerTrigger has no speedScrObj"},
        {"\"collectableToSpawn\": \"/Templates/IceCube\"", "\"collectableToSpawn\": null",
         "\"/Mines/Mine1\" IceMineCollectableSpawner has no collectableToSpawn"},
        {"\"imcs\": \"/Mines/Mine1\",", "", "WorkerAnimatorController has no imcs"},
        {"\"tool\": \"./Arm\",", "", "ToolSwing has no tool"},
        {"\"playerT\": \"/Player\",", "", "IceIslandLevelManager has no playerT"},
        {"\"parentMine\": \"/Mines/Mine1\",", "", "UpgradeManagerIndividual has no parentMine"},
        {"\"upgradeCanvas\": \"/UI/MinePanel1\",", "", "UpgradeManagerIndividual has no upgradeCanvas"},
        {"\"moneyText\": \".\", ", "", "\"/UI/Money\" UI_Money has no moneyText"},
        {"\"parentManager\": \"/Mines\",", "", "\"/Mines/Mine1\" IceMine has no parentManager"},
        {"\"iceDepot\": \"./Hidden/Depot\",", "", "\"/Mines/Mine1\" IceMine has no iceDepot"},
        {"\"particleBlast\": \"/Templates/BlastFx\",", "", "\"/Mines/Mine1\" IceMine has no particleBlast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const std::string text = Edited(island, c.from, c.to);
        eng::World world;
        ExpectRefused(world, [&] { eng::SceneLoader::LoadText(world, text, kIsland); }, kIsland, c.expected);
        EXPECT_FALSE(PlayerController::instance) << "and nothing of it came up";
    }
}

// The same for the other scenes and the parts the island includes: the file with the reference
// taken out is a copy of the scene folder, so the message names that copy, the object and the field.
TEST(Wiring, ScenesAndPartsWithAReferenceMissingNameTheObjectAndTheField) {
    const std::filesystem::path scenes = ICE_SOURCE_DIR "/assets/scenes";
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                                 ("ice-island-wiring-" + std::to_string(::getpid()));
    struct Case {
        const char* edit;      // the file changed...
        const char* from;      // ...where the first place of this text...
        const char* to;        // ...becomes this
        const char* load;      // the scene loaded
        const char* expected;  // the object, the component, the field
    };
    const Case cases[] = {
        {"sample-floatingtext.json", ", \"text\": \"./Label\"", "", "sample-floatingtext.json",
         "\"/Templates/FloatingText\" FloatingText has no text"},
        {"sample-floatingtext.json", ", \"_floatingTextTemplate\": \"/Templates/FloatingText\"", "", "sample-floatingtext.json",
         "\"/Texts\" FloatingTextSpawner has no _floatingTextTemplate"},
        {"sample-lane.json", "\"model\": \"./Sled\", ", "", "sample-lane.json", "SideMover has no model"},
        {"sample-obstacle.json", "\"MovingObstacle\": \"./Block\", ", "", "sample-obstacle.json",
         "ObstacleMover has no MovingObstacle"},
        {"sample-haptics.json", "\"pulse\": \"/Pad\", ", "", "sample-haptics.json", "HepticSampleKeys has no pulse"},
        {"sample-game.json", "\"ScrollPanel\": \"./Viewport/List\",", "", "sample-game.json",
         "LeaderboardController has no ScrollPanel"},
        {"sample-game.json", "\"ID\": \"./Placer/ID\", ", "", "sample-game.json", "LeaderBoardUser has no ID"},
        {"sample-game.json", ",\n                     \"MyCam\": \"./Cam\"", "", "sample-game.json",
         "\"/EffectsRig\" UIEffectsManager has no MyCam"},
        {"sample-game.json", ",\n           \"ReTryButton\": \"./Retry\"", "", "sample-game.json",
         "\"/UI/EndGame\" UIEndGame has no ReTryButton"},
        {"island.json", "\"parentIceMine\": \"/Mines/Mine1\",", "", "island.json",
         "IceMineDepot has no parentIceMine"},
        {"island.json", "\"levelText\": \"./Level/Value\",", "", "island.json",
         "UpgradeCardCumulative has no levelText"},
        {"parts/iglos.json", "\"UIText\": \"./Price\", \"iconText\"", "\"iconText\"", "island.json",
         "UpgradeCardSelection has no UIText"},
        {"island.json", "\"obj\": \"/Assets/CapacityCounter\",", "", "island.json",
         "\"/Player\" UpgradeEventListener has no obj"},
        {"parts/rocks-docks.json", "\"./Path/Arrive\"", "", "island.json",
         "IceDockAiManager has no customerArrivePoints: expected a list of object paths"},
        {"parts/rocks-docks.json", "\"./Path/To1\"", "null", "island.json", "PenguinRockAiManager has no waypoints"},
        {"parts/iglos.json", "\"./Seat3\"]", "null]", "island.json", "IgloAiManager has no sitPoints"},
        {"parts/guide.json", "\"hand\": \"./UI/Hint/Hand\",", "", "island.json", "\"/Guide\" Guide has no hand"},
        {"parts/welcome.json", ",\n      \"collectButton\": \"./Panel/Collect\"", "", "island.json",
         "WelcomeBack has no collectButton"},
        {"parts/settings.json", ", \"muteLabel\": \"./Panel/Sound/Label\"", "", "island.json",
         "SettingsPanel has no muteLabel"},
        {"parts/customer.json", "\"fishingRoot\": \"./Model/ArmR/FishingRod\", ", "", "island.json",
         "CustomerController has no fishingRoot"},
        {"parts/customer.json", ", \"animator\": \"./Model\"}", "}", "island.json",
         "CustomerAnimatorController has no animator"},
        {"parts/iglos.json", ", \"navMeshSurcafeRef\": \"./Ground\"", "", "island.json",
         "NavMeshManager has no navMeshSurcafeRef"},
        {"island.json", "\"CoinUITargetPos\": \"/UI/Money/Coin\"", "\"CoinUITargetPos\": null", "island.json",
         "CoinSpawner has no CoinUITargetPos"},
        {"island.json", "\"button\": \"/UI/WelcomeBack/Panel/Collect\", ", "", "island.json",
         "CoinBurst has no button"},
    };
    // One copy for all the cases: each puts its file back before the next.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::copy(scenes, scratch / "scenes", std::filesystem::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + ": " + c.from);
        const std::filesystem::path edited = scratch / "scenes" / c.edit;
        std::string text;
        {
            std::ifstream in(edited);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(edited, std::ios::trunc) << Edited(text, c.from, c.to);
        {
            eng::World world;
            ExpectRefused(world, [&] { eng::SceneLoader::LoadFile(world, scratch / "scenes" / c.load); }, edited.string(),
                          c.expected);
        }
        // The unchanged copy loads: the case took out the wiring and nothing else.
        std::filesystem::copy_file(scenes / c.edit, edited, std::filesystem::copy_options::overwrite_existing);
        eng::World world;
        EXPECT_NO_THROW(eng::SceneLoader::LoadFile(world, scratch / "scenes" / c.load));
    }
    std::filesystem::remove_all(scratch);
}

}  // namespace
