// The island scene with one reference of its wiring taken out: it is turned away when it loads,
// naming the file, the object and the field, and nothing of it stays or comes up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "island/player/PlayerController.h"

namespace {

const std::string kIsland = ICE_SOURCE_DIR "/assets/scenes/island.json";

std::string ReadIsland() {
    std::ifstream in(kIsland);
    return {std::istreambuf_iterator<char>(in), {}};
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string text = island;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        eng::World world;
        try {
            eng::SceneLoader::LoadText(world, text, kIsland);
            ADD_FAILURE() << "the miswired island loaded";
        } catch (const eng::SceneError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
            EXPECT_EQ(msg.rfind(kIsland + ": /objects/", 0), 0u) << "the file and the component's place: " << msg;
        }
        EXPECT_EQ(world.ObjectCount(), 0u) << "nothing of the broken scene stays";
        EXPECT_FALSE(PlayerController::instance) << "and nothing of it came up";
    }
}

}  // namespace
