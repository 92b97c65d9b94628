// The island scene played headless from a fresh data folder, as a new player plays it: walk to the
// first mine's zone, buy it with the starting money, wait for the cubes, fill the stack; then quit
// and start again and find the mine, its depot and the wallet exactly as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/Random.h"
#include "engine/Report.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "island/level/CameraFollow.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineDepot.h"
#include "island/production/WorkerAnimatorController.h"
#include "island/player/StackManager.h"
#include "island/money/MoneyManager.h"
#include "island/save/MainSaveLoad.h"
#include "tests/common/IslandWorld.h"
#include "tests/island_mines/PlayerDriver.h"

namespace fs = std::filesystem;

namespace {

using minetest::PlayerDriver;

class Playthrough : public islandtest::IslandWorld, public PlayerDriver {
protected:
    Playthrough() : IslandWorld({"ice-playthrough", 1}) {}

    void SetUp() override {
        IslandWorld::SetUp();
        eng::SetAssetsRoot(fs::path(ICE_SOURCE_DIR) / "assets");
    }
    void WireInput(eng::World& world) override { Hook(world); }

    // Quits whatever runs (its saves reach the disk) and starts the island scene; the first frame
    // runs the level's start-up.
    void Launch() {
        input = {};
        NewWorld();
        eng::SceneLoader::LoadFile(*w, "scenes/island.json");
        Frames(1);
    }
    IceMine* mine() const { return Get<IceMine>("/Mines/Mine1"); }
    IceMineDepot* depot() const { return mine()->iceDepot.Get(); }
};

TEST_F(Playthrough, BuyTheFirstMineFillTheStackAndFindItAllAfterARestart) {
    Launch();
    MoneyManager* wallet = MoneyManager::instance.Get();
    ASSERT_NE(wallet, nullptr);
    ASSERT_EQ(wallet->money, 26);
    ASSERT_EQ(mine()->currentState, E_IceMineStates::buyPhase);
    ASSERT_LE(mine()->cost, 26) << "the first mine is bought with the starting money";
    EXPECT_GT(Get<IceMine>("/Reveal2/Mine2")->cost, 26 - mine()->cost) << "the second one needs real play";
    EXPECT_FALSE(w->Find("/Reveal2")->activeSelf());

    // Into the zone and standing still: the mine is bought well within the first minute.
    ASSERT_TRUE(WalkTo(Pos("/Mines/Mine1/Zone")));
    FramesUntil([&] { return mine()->currentState == E_IceMineStates::working; }, 600);
    ASSERT_EQ(mine()->currentState, E_IceMineStates::working);
    EXPECT_LT(eng::Time::time(), 60.0);
    EXPECT_EQ(wallet->money, 26 - mine()->cost);
    EXPECT_FALSE(w->Find("/Mines/Mine1/Zone")->activeSelf());
    EXPECT_TRUE(w->Find("/Reveal2")->activeSelf()) << "the purchase opens the way to the next mine";
    EXPECT_TRUE(mine()->minerAnimators[0]->gameObject()->activeInHierarchy());

    // The opening shot has ended and the camera follows the player; the hold step never ends.
    EXPECT_TRUE(Get<CameraFollow>("/Main Camera")->following);
    auto* level = IceIslandLevelManager::instance.Get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->currentSubLevelIndex(), 0);

    // The workers fill the depot; the player takes a full stack from it.
    StackManager* stack = StackManager::instance.Get();
    const int capacity = stack->Capacity();
    FramesUntil([&] { return depot()->Count() >= capacity; }, 3600);
    ASSERT_GE(depot()->Count(), capacity);
    ASSERT_TRUE(WalkTo(Pos("/Mines/Mine1/Hidden/Depot")));
    FramesUntil([&] { return stack->CheckIfStacksFull(); }, 600);
    ASSERT_EQ(static_cast<int>(stack->collectables.size()), capacity);
    EXPECT_TRUE(stack->uiMax->activeSelf());
    Frames(60);  // the last cube lands
    for (auto& c : stack->collectables) EXPECT_TRUE(c->hasArrivedToStacks);

    const eng::Json game = eng::Report::Game();
    EXPECT_EQ(game["money"], wallet->money);
    EXPECT_EQ(game["minesBought"], 1);
    EXPECT_EQ(game["cubesCarried"], capacity);

    // Quit with the workers still cutting, and start again.
    const int cubes = depot()->Count();
    const int money = wallet->money;
    Launch();
    EXPECT_EQ(mine()->currentState, E_IceMineStates::working);
    EXPECT_EQ(depot()->Count(), cubes);
    EXPECT_EQ(mine()->savedIceCubeCount, cubes);
    EXPECT_EQ(MoneyManager::instance->money, money);
    EXPECT_FALSE(w->Find("/Mines/Mine1/Zone")->activeSelf());
    EXPECT_TRUE(w->Find("/Reveal2")->activeSelf());
    // The restored purchase is not played again (the first run played it once).
    EXPECT_EQ(sounds->Count("zone_paid"), 1u);
    Frames(7);
    const std::string label = depot()->progressText->text;
    EXPECT_TRUE(label == "Full" || label == std::to_string(cubes) + "/" + std::to_string(depot()->Capacity())) << label;
}

// The game executable itself: with no --scene it passes the logo and plays the island, and its
// report carries the island's figures; a scripted walk buys the first mine, and the next run has it.
class Executable : public ::testing::Test {
protected:
    fs::path dir = islandtest::MakeTempFolder("ice-playthrough");
    void TearDown() override { fs::remove_all(dir); }

    nlohmann::json Run(const std::string& args) {
        const fs::path report = dir / "report.json";
        fs::remove(report);
        const std::string cmd = "'" ICE_BINARY_DIR "/ice-island' --headless --data-dir '" + (dir / "data").string() +
                                "' --report '" + report.string() + "' " + args + " >'" + (dir / "out.txt").string() +
                                "' 2>&1";
        const int code = std::system(cmd.c_str());
        std::ifstream out(dir / "out.txt");
        std::string text{std::istreambuf_iterator<char>(out), {}};
        EXPECT_EQ(code, 0) << text;
        std::ifstream in(report);
        if (!in) {
            ADD_FAILURE() << "no report from: " << cmd << "\n" << text;
            return {};
        }
        return nlohmann::json::parse(in);
    }
};

TEST_F(Executable, ReachesTheIslandAndReportsItsFigures) {
    ASSERT_TRUE(fs::exists(ICE_BINARY_DIR "/ice-island")) << "build the ice-island target too";
    nlohmann::json first = Run("--seconds 6");
    EXPECT_EQ(first["scene"], "island");
    EXPECT_EQ(first["game"]["money"], 26);
    EXPECT_EQ(first["game"]["minesBought"], 0);
    EXPECT_EQ(first["game"]["cubesCarried"], 0);

    // The logo hands over at 5 s; then one second of walking up the path to the first zone.
    std::ofstream(dir / "walk.txt") << "5.5 stick 0 1\n6.55 stick 0 0\n";
    nlohmann::json bought = Run("--seconds 9 --input '" + (dir / "walk.txt").string() + "'");
    EXPECT_EQ(bought["game"]["minesBought"], 1);
    EXPECT_EQ(bought["game"]["money"], 6);

    nlohmann::json again = Run("--seconds 6");
    EXPECT_EQ(again["game"]["minesBought"], 1);
    EXPECT_EQ(again["game"]["money"], 6);
}

}  // namespace
