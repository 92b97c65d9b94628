// A scene whose igloo groups could never be seated or never gather under the customer cap is
// turned away when it loads, naming the igloo, and leaves nothing behind.
#include "tests/income/IncomeFixture.h"

using namespace income;

namespace {

class SceneCheck : public Income {};

TEST_F(SceneCheck, GroupsThatCannotBeSeatedOrGatheredAreRejectedNamingTheIgloo) {
    struct Case {
        const char* name;
        std::vector<int> groups;
        int seats;
        std::vector<int> caps;
        std::string expected;
    };
    const Case cases[] = {
        {"more than the seats", {3, 5}, 4, {8}, "igloo \"/Iglos/B\" level 1 takes groups of 5 but has 4 seats"},
        {"more than any cap", {3}, 4, {2, 2}, "igloo \"/Iglos/B\" level 0 takes groups of 3 but the customer cap never exceeds 2"},
        {"an empty group", {0}, 4, {8}, "igloo \"/Iglos/B\" level 0 takes groups of 0: expected at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSpec spec;
        spec.iglos = {IgloSpec{}, IgloSpec{}};
        spec.iglos[0].groups = {1};
        spec.iglos[1].name = "B";
        spec.iglos[1].x = 10;
        spec.iglos[1].groups = c.groups;
        spec.iglos[1].stays.assign(c.groups.size(), 5.0f);
        spec.iglos[1].cubes.assign(c.groups.size(), 6);
        spec.iglos[1].seats = c.seats;
        spec.caps = c.caps;
        const std::string text = SceneText(spec);
        eng::World world;
        try {
            eng::SceneLoader::LoadText(world, text, "income-test.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const eng::SceneError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
            EXPECT_EQ(msg.rfind("income-test.json: /objects/", 0), 0u) << "the file and the component's place: " << msg;
        }
        EXPECT_EQ(world.ObjectCount(), 0u) << "nothing of the broken scene stays";
        EXPECT_FALSE(MoneyManager::instance) << "and nothing of it came up";
        EXPECT_FALSE(CustomerManager::instance);

        // The start-up check of the game turns the file away the same way, before anything runs.
        const auto file = dir / "broken.json";
        std::ofstream(file) << text;
        EXPECT_THROW(eng::SceneLoader::Check(file), eng::SceneError);
    }
}

TEST_F(SceneCheck, AGroupSizeIsNeededForEveryLevel) {
    SceneSpec spec;
    spec.iglos[0].groups = {2, 3};
    spec.iglos[0].stays = {5, 5};
    spec.iglos[0].cubes = {6, 6};
    const std::string text = Replace(SceneText(spec), "\"maxCustomerCountByLevel\": [2, 3]", "\"maxCustomerCountByLevel\": [2]");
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

TEST_F(SceneCheck, GroupsThatFitTheSeatsAndTheLargestCapLoad) {
    SceneSpec spec;
    spec.iglos[0].groups = {2, 4};
    spec.iglos[0].stays = {5, 5};
    spec.iglos[0].cubes = {6, 6};
    spec.iglos[0].seats = 4;
    spec.caps = {3, 4};
    EXPECT_NO_THROW(Start(spec));
    EXPECT_TRUE(iglo());
}

}  // namespace
