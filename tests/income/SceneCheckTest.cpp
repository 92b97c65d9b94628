// A scene whose igloo groups could never be seated or never gather under the customer cap, or whose
// cap list misses a building, is turned away when it loads, naming the object, and leaves nothing
// behind.
#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

// These tests build scene text with one setting spoilt, load it into a bare world and look for the
// expected words in the error that is thrown. The world is declared outside the try block, so it
// can be inspected after the failure. Valid setups go through the fixture's Start instead, which
// shows that the checks do not turn away scenes at the limit.
class SceneCheck : public Income {};

TEST_F(SceneCheck, GroupsThatCannotBeSeatedOrGatheredAreRejectedNamingTheIgloo) {
    struct Case {
        const char* name;
        std::vector<int> groups;
        int seats;
        std::vector<int> caps;
        std::string expected;
    };
    // In the first case level 1 wants 5 customers at 4 seats, though a cap of 8 could gather them.
    // In the second, 3 customers fit the seats but the largest cap is 2. The third has nobody to
    // seat.
    const Case cases[] = {
        {"more than the seats", {3, 5}, 4, {8}, "igloo \"/Iglos/B\" level 1 takes groups of 5 but has 4 seats"},
        {"more than any cap", {3}, 4, {2, 2}, "igloo \"/Iglos/B\" level 0 takes groups of 3 but the customer cap never exceeds 2"},
        {"an empty group", {0}, 4, {8}, "igloo \"/Iglos/B\" level 0 takes groups of 0: expected at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSetup setup;
        setup.iglos = {IgloSetup{}, IgloSetup{}};
        // Groups of 1 fit the caps of every case, so A gives no cause for an error and the message
        // has to name B.
        setup.iglos[0].groups = {1};
        setup.iglos[1].name = "B";
        setup.iglos[1].x = 10;
        setup.iglos[1].groups = c.groups;
        // Stays and cubes get one entry per group size, so the level lists agree in length and the
        // group size is what gets rejected.
        setup.iglos[1].stays.assign(c.groups.size(), 5.0f);
        setup.iglos[1].cubes.assign(c.groups.size(), 6);
        setup.iglos[1].seats = c.seats;
        setup.caps = c.caps;
        const std::string text = SceneText(setup);
        eng::World world;
        try {
            eng::SceneLoader::LoadText(world, text, "income-test.json");
            // Reached when nothing was thrown. It records the failure without leaving the test, so
            // the checks after the block and the remaining cases still run.
            ADD_FAILURE() << "the scene loaded";
        } catch (const eng::SceneError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
            // Searching backwards from position 0 can match just at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(msg.rfind("income-test.json: /objects/", 0), 0u) << "the file and the component's place: " << msg;
        }
        EXPECT_EQ(world.ObjectCount(), 0u) << "nothing of the broken scene stays";
        // The instances are static and would outlive this world, so one left behind could reach
        // the next case.
        EXPECT_FALSE(MoneyManager::instance) << "and nothing of it came up";
        EXPECT_FALSE(CustomerManager::instance);

        // The start-up check of the game turns the file away the same way, before anything runs.
        const auto file = dir / "broken.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Check opens the file.
        std::ofstream(file) << text;
        EXPECT_THROW(eng::SceneLoader::Check(file), eng::SceneError);
    }
}

TEST_F(SceneCheck, AGroupSizeIsNeededForEveryLevel) {
    SceneSetup setup;
    setup.iglos[0].groups = {2, 3};
    setup.iglos[0].stays = {5, 5};
    setup.iglos[0].cubes = {6, 6};
    // Shortens the list in the finished text, leaving two stays and two cube counts against a
    // single group size.
    const std::string text = Replace(SceneText(setup), "\"maxCustomerCountByLevel\": [2, 3]", "\"maxCustomerCountByLevel\": [2]");
    eng::World world;
    try {
        eng::SceneLoader::LoadText(world, text, "income-test.json");
        ADD_FAILURE() << "the scene loaded";
    } catch (const eng::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("igloo \"/Iglos/A\" has 2 levels but maxCustomerCountByLevel gives 1"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SceneCheck, ADepotNeedsAGridAndANoteToCopy) {
    struct Case {
        const char* name;
        std::string from, to, expected;
    };
    // The first case expects the message with both grid values; the others expect a fragment,
    // which is enough because the check is a substring search.
    const Case cases[] = {
        {"no rows", "\"rows\": 3", "\"rows\": 0", "money depot \"/Iglos/A/Depot\" has rows 0 and columns 2: expected both at least 1"},
        {"no columns", "\"columns\": 2", "\"columns\": -1", "has rows 3 and columns -1"},
        {"no template", "\"moneyToSpawn\": \"/Templates/Note\"", "\"moneyToSpawn\": null", "has no moneyToSpawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Replace(SceneText({}), c.from, c.to);
        // If the replacement changed nothing, the scene would be the valid one and the case would
        // test nothing.
        ASSERT_NE(text, SceneText({}));
        eng::World world;
        try {
            eng::SceneLoader::LoadText(world, text, "income-test.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const eng::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
}

TEST_F(SceneCheck, ACustomerCapIsNeededForEveryBuildingThatCanEnterService) {
    SceneSetup setup;
    setup.iglos = {IgloSetup{}, IgloSetup{}};
    setup.iglos[1].name = "B";
    setup.iglos[1].x = 10;
    setup.caps = {4, 6};
    const std::string good = SceneText(setup);
    struct Case {
        const char* caps;
        std::string expected;
    };
    // Two igloos can enter service, so one cap is one short and an empty list is two short.
    const Case cases[] = {
        {"[4]", "gives 1 caps"},
        {"[]", "gives 0 caps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        const std::string text = Replace(good, "\"customerSpawnCountPerBuildingAvailable\": [4, 6]",
                                         std::string("\"customerSpawnCountPerBuildingAvailable\": ") + c.caps);
        ASSERT_NE(text, good);
        eng::World world;
        try {
            eng::SceneLoader::LoadText(world, text, "income-test.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const eng::SceneError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("income-test.json: /objects/", 0), 0u) << msg;
            // This part of the message is the same for both cases; the count of caps given is
            // checked separately below.
            EXPECT_NE(msg.find("customer manager \"/Customers\" has 2 buildings that can enter service"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        }
        EXPECT_EQ(world.ObjectCount(), 0u);
    }
    // The same setup with its two caps untouched loads, so the rejections above come from the
    // shortened list.
    EXPECT_NO_THROW(Start(setup)) << "one cap per building loads";
}

// Both limits are met exactly: the group of 4 fills the 4 seats and equals the largest cap. The
// first cap of 3 is below that group and does no harm, because the largest one decides. Two caps
// for a single igloo are accepted as well.
TEST_F(SceneCheck, GroupsThatFitTheSeatsAndTheLargestCapLoad) {
    SceneSetup setup;
    setup.iglos[0].groups = {2, 4};
    setup.iglos[0].stays = {5, 5};
    setup.iglos[0].cubes = {6, 6};
    setup.iglos[0].seats = 4;
    setup.caps = {3, 4};
    EXPECT_NO_THROW(Start(setup));
    EXPECT_TRUE(iglo());
}

}  // namespace
