// A small island from a scene text, started the way the game starts it (the game manager finds the
// island level and runs its start-up): the player, the wallet, a mine for 20 with two workers, its
// depot, zone and upgrade station, a second mine behind the first one's reveal link, and two
// player upgrade stations. The player is driven with the joystick's axes and taps, as a person
// drives it; the save goes to a fresh data folder.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/Sound.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/SaveLoadSystem.h"
#include "island/buildings/Unlocker.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerController.h"
#include "island/player/StackManager.h"
#include "island/production/IceMine.h"
#include "island/production/IceMineCollectableSpawner.h"
#include "island/production/IceMineDepot.h"
#include "island/production/WorkerAnimatorController.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"
#include "island/upgrades/UpgradeManagerCumulative.h"
#include "island/upgrades/UpgradeManagerIndividual.h"
#include "tests/common/IslandWorld.h"
#include "tests/common/PlayerRig.h"
#include "tests/island_mines/PlayerDriver.h"

namespace minetest {

// A worker cuts at 0.66 of a 1 s work clip; at the first speed level ("workSpeed" 1.5) one cube
// comes every 2/3 s per shown worker.
inline const char* kWorker = R"(
  "components": [
    {"type": "Animator", "controller": {
       "parameters": [{"name": "movementState", "type": "int"}, {"name": "workSpeed", "type": "float", "default": 1}],
       "layers": [{"name": "Base", "defaultState": "Idle", "states": [
         {"name": "Idle", "clip": {"length": 1}, "transitions": [
            {"to": "Work", "conditions": [{"parameter": "movementState", "mode": "equals", "threshold": 1}]}]},
         {"name": "Work", "speedParameter": "workSpeed",
          "clip": {"length": 1, "events": [{"name": "SpawnIceCube", "time": 0.66}]}, "transitions": [
            {"to": "Idle", "conditions": [{"parameter": "movementState", "mode": "equals", "threshold": 0}]}]}]}]}},
    {"type": "WorkerAnimatorController", "animator": ".", "ownerIcemine": "/Mines/Mine1", "imcs": "/Mines/Mine1",
     "kurek": "./Tool"}],
  "children": [{"name": "Tool", "position": [0, 0.5, 0.5]}])";

// Builds an upgrade card template whose own button calls it. The name is used twice, as the
// object's name and in the button's target path, so the card has to be placed under
// /Canvas/Templates. The type is also used twice and must be the component that has
// ExecuteTheEvent. CardLabel finds the texts by the child names Level and Price, so renaming those
// breaks the tests.
inline std::string CardTemplate(const char* name, const char* type) {
    // The first piece is made a std::string because two character pointers can't be added. Each
    // raw string ends at the first closing bracket followed by a quote, so that pair can't appear
    // inside the JSON itself.
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "RectTransform", "sizeDelta": [150, 190]}, {"type": "Image", "color": "#2E6FD8"},
        {"type": "Button", "onClick": [{"target": "/Canvas/Templates/)" + name + R"(", "component": ")" + type +
           R"(", "method": "ExecuteTheEvent"}]},
        {"type": ")" + type + R"(", "buttonImage": "./Icon", "levelText": "./Level", "UIText": "./Price"}],
      "children": [
        {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image"}]},
        {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]},
        {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]})";
}

// Builds a panel at the bottom centre of the canvas, 120 above the edge. Its CanvasGroup holds the
// alpha that OpenStation waits for, and the Cards child is the container a station is given for
// its cards. Two cards of 150 with a gap of 20 take 320 of the 400 width.
inline std::string Panel(const char* name) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 120], "sizeDelta": [400, 220]},
        {"type": "CanvasGroup"}],
      "children": [{"name": "Cards", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "HorizontalLayoutGroup", "spacing": 20, "childAlignment": "middleCenter"}]}]})";
}

// Builds an upgrade station: a 2 by 2 trigger zone, a body and a board with an empty fill ring.
// The position is the bare text of three numbers, such as "-5, 0, 0", since the brackets are added
// here. The fields are JSON members without outer braces. They follow a comma and close the
// component, so they must not be empty or end in a comma.
inline std::string Station(const char* name, const char* position, const char* type, const char* fields) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + position + R"(], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
        {"type": ")" + type + R"(", "meshRoot": "./Body", "fillImage": "./Board/Fill", )" + fields + R"(}],
      "children": [
        {"name": "Body", "rotation": [0, 45, 0], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
        {"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform"},
           {"type": "Image", "fillMethod": "radial360", "fillAmount": 0}]}]}]})";
}

// Joins the whole island into one JSON text. Objects refer to each other by path, so a rename has
// to be made in each path that names the object, in the accessors below and in the tests. Both
// player stations name the same Speed and Storage objects but have a panel each. The mine's price
// lists are shorter than its level limits on purpose of the repeat rule: from level 1 to 5, speed
// costs 10, 20, 30 and 30 again, 90 in all.
inline std::string Scene() {
    // The worker text names Mine1 by its full path, so it fits only workers of the first mine.
    // Both workers start inactive under an inactive Hidden root, and each shows only when the root
    // and the worker itself are on. MaxIceCount 10 is not the capacity the tests see: that is 13
    // at storage level 1 and 16 at level 2.
    return std::string(R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager"}]},
  {"name": "Speed", "components": [{"type": "CounterScriptableObject", "_cost": 40, "maxValue": 3, "Sprite": "speed"}]},
  {"name": "Storage", "components": [{"type": "CounterScriptableObject", "_cost": 50, "maxValue": 3, "Sprite": "stack"}]},
  {"name": "Joystick", "components": [{"type": "Joystick"}]},
  {"name": "Fx", "active": false, "components": [{"type": "ParticleEmitter", "destroyOnEnd": true}]},
  {"name": "Cube", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box"}, {"type": "CollectibleIce", "_renderer": "."}]},
  )" + islandtest::PlayerObject({.radius = 0.4f, .maxSpeed = 5, .maxAmount = 1}) + R"(,
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Money", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "anchoredPosition": [120, -60], "sizeDelta": [160, 60]},
        {"type": "Text", "text": "0"}, {"type": "UI_Money", "moneyText": "."}, {"type": "MoneyManager", "ui_Money": "."}]},
     {"name": "Max", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": "MAX"}]},
     {"name": "Templates", "active": false, "components": [{"type": "RectTransform"}], "children": [)") +
           CardTemplate("MineCard", "UpgradeCardIndividual") + ", " +
           CardTemplate("PlayerCard", "UpgradeCardCumulative") + R"(]},
     )" + Panel("MinePanel") + ", " + Panel("PanelA") + ", " + Panel("PanelB") + R"(]},
  {"name": "Level", "components": [{"type": "IceIslandLevelManager", "Sublevels": ["./Stage"], "playerT": "/Player",
     "iceM": "/Mines", "moneyManager": "/Canvas/Money", "upgradeManagerCumulatives": ["/StationA", "/StationB"]}],
   "children": [{"name": "Stage", "components": [{"type": "SubLevel", "SubSystems": ["./Hold"]}],
     "children": [{"name": "Hold", "components": [{"type": "HoldSubSystem"}]}]}]},
  {"name": "Mines", "components": [{"type": "IceMineManager", "allMines": ["/Mines/Mine1", "/Reveal2/Mine2"]}],
   "children": [
    {"name": "Mine1", "position": [0, 0, 10], "components": [
       {"type": "IceMine", "ID": "mine-1", "cost": 20, "parentManager": "/Mines", "thisObjectOpener": "/Reveal2",
        "_unlocker": "./Zone", "upgradeManager": "/MineStation", "iceCubeSpawner": ".", "iceDepot": "./Depot",
        "minerAnimators": ["./Hidden/Worker1", "./Hidden/Worker2"], "speedCosts": [10, 20, 30],
        "storageCosts": [15, 25], "speedSprite": "speed-up", "storageSprite": "storage-up",
        "particleBlast": "/Fx", "particleLevel": "/Fx"},
       {"type": "IceMineCollectableSpawner", "iceMineDepot": "./Depot", "parentIceMine": ".", "collectableToSpawn": "/Cube"},
       {"type": "BoxCollider", "size": [3, 1, 3]}],
     "children": [
       {"name": "Hidden", "active": false, "children": [
          {"name": "Worker1", "active": false, "position": [-1, 0, 0], )" + kWorker + R"(},
          {"name": "Worker2", "active": false, "position": [1, 0, 0], )" + kWorker + R"(}]},
       {"name": "Depot", "position": [4, 0, -2], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "IceMineDepot", "placementPoint": "./Place", "MaxIceCount": 10, "row": 2, "column": 2,
           "parentIceMine": "/Mines/Mine1", "progressText": "./Board/Text"}],
        "children": [{"name": "Place", "position": [0, 0.2, 0]},
          {"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
           "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
       {"name": "Zone", "position": [0, 0, -5], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": "/Mines/Mine1", "unlockerCollider": ".", "unlockerBuyRoot": "./Board",
           "unlockerText": "./Board/Price", "hidingObjRoot": "/Mines/Mine1/Hidden", "buyFillBar": "./Board/Fill",
           "scaleRoot": "./Board"}],
        "children": [{"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
           "children": [
             {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "radial360"}]},
             {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]}]}]},
  {"name": "Reveal2", "components": [{"type": "ObjectOpener", "_objectOpener": ["/Reveal2b"]}], "children": [
    {"name": "Mine2", "position": [30, 0, 10], "components": [
       {"type": "IceMine", "ID": "mine-2", "cost": 500, "parentManager": "/Mines", "thisObjectOpener": "/Reveal3",
        "particleBlast": "/Fx", "particleLevel": "/Fx", "iceDepot": "./Depot", "speedCosts": [100], "storageCosts": [100]}],
     "children": [{"name": "Depot", "components": [{"type": "IceMineDepot", "MaxIceCount": 4, "row": 2, "column": 2,
        "parentIceMine": ".."}]}]}]},
  {"name": "Reveal2b", "components": [{"type": "ObjectOpener"}]},
  {"name": "Reveal3", "components": [{"type": "ObjectOpener"}]},
  )" + Station("MineStation", "-5, 0, 0", "UpgradeManagerIndividual",
               R"("parentMine": "/Mines/Mine1", "upgradeCardIndividual": "/Canvas/Templates/MineCard",
                  "upgradeCanvas": "/Canvas/MinePanel", "upgradeUIContainer": "/Canvas/MinePanel/Cards",
                  "maxSpeed": 5, "maxStorage": 4)") +
           ", " +
           Station("StationA", "8, 0, 0", "UpgradeManagerCumulative",
                   R"("_scriptableObjects": ["/Speed", "/Storage"], "upgradeCardCumulative": "/Canvas/Templates/PlayerCard",
                      "upgradeCanvas": "/Canvas/PanelA", "upgradeUIContainer": "/Canvas/PanelA/Cards")") +
           ", " +
           Station("StationB", "0, 0, -8", "UpgradeManagerCumulative",
                   R"("_scriptableObjects": ["/Speed", "/Storage"], "upgradeCardCumulative": "/Canvas/Templates/PlayerCard",
                      "upgradeCanvas": "/Canvas/PanelB", "upgradeUIContainer": "/Canvas/PanelB/Cards")") +
           R"(
]})";
}

// The same island with the first mine's workers left out of its list: nothing is cut, so a test can
// watch the depot alone.
inline std::string QuietScene() {
    // Works on the finished text, so the searched piece must match the list in Scene character for
    // character, spaces included. If it were not found, find would give npos and replace would
    // throw std::out_of_range. The worker objects stay in the scene; they are just no longer in
    // the mine's list.
    std::string s = Scene();
    const std::string workers = R"("minerAnimators": ["./Hidden/Worker1", "./Hidden/Worker2"])";
    s.replace(s.find(workers), workers.size(), R"("minerAnimators": [])");
    return s;
}

using islandtest::ReadSaveFile;

// Returns null when the save has no mine list or no record with this ID. The pointer leads into
// the save passed in. Using it within the same expression as ReadSaveFile() works, but to keep it,
// store the save in a variable first, or it dangles.
inline const MainSaveLoad::IceMineReferences* MineRecord(const MainSaveLoad& s, const std::string& id) {
    if (!s.iceMineReferences) return nullptr;
    for (auto& r : *s.iceMineReferences)
        if (r.ID == id) return &r;
    return nullptr;
}

// Puts the island world and the player's controls into one fixture. A test usually calls
// SaveBoughtMine and then Start, in that order, because the start-up reads the save. It then
// walks, taps and runs frames, and compares the objects, the shown texts and the file. The pair
// can be repeated within a test to begin again with other values.
class MinesTest : public islandtest::IslandWorld, public PlayerDriver {
protected:
    MinesTest() : IslandWorld({"ice-mines-test", 3}) {}

    void WireInput(eng::World& fresh) override {
        // The input state belongs to the fixture and outlives a world. It is cleared first so that
        // a joystick direction held before a restart doesn't move the player in the new one.
        input = {};
        Hook(fresh);
    }
    // Loads the scene and runs the first frame, in which the game manager starts the level.
    void Start(const std::string& scene = Scene()) {
        // The single frame after loading is part of the start: until it has run, the level is not
        // started and the mine, depot and wallet don't yet hold their saved state.
        LoadScene(scene, "island-mines-test.json");
        Frames(1);
    }
    // Quits (the pending saves reach the disk) and starts again from the file.
    void Restart() { Start(std::string(scene_)); }

    // These look the objects up when called, so they fit the current world. A pointer a test has
    // kept from before Start or Restart belongs to the earlier one and must be fetched again.
    IceMine* mine() const { return Get<IceMine>("/Mines/Mine1"); }
    IceMineDepot* depot() const { return Get<IceMineDepot>("/Mines/Mine1/Depot"); }
    // Counts from 1, like the object names, while the mine's own list counts from 0: worker(1) is
    // minerAnimators[0].
    WorkerAnimatorController* worker(int i) const {
        return Get<WorkerAnimatorController>("/Mines/Mine1/Hidden/Worker" + std::to_string(i));
    }
    MoneyManager* wallet() const { return MoneyManager::instance.Get(); }
    StackManager* stack() const { return StackManager::instance.Get(); }
    UpgradeManagerIndividual* mineStation() const { return Get<UpgradeManagerIndividual>("/MineStation"); }
    UpgradeManagerCumulative* stationA() const { return Get<UpgradeManagerCumulative>("/StationA"); }
    UpgradeManagerCumulative* stationB() const { return Get<UpgradeManagerCumulative>("/StationB"); }
    // The text on the depot's board, such as "5/13" or "Full". Comparing it as well as Count()
    // shows that the display follows the number.
    std::string DepotText() const { return Get<eng::Text>("/Mines/Mine1/Depot/Board/Text")->text; }

    // Walks into the mine's zone and stands there until the mine is bought.
    void BuyFirstMine() {
        // Needs at least the mine's price of 20 in the wallet. A failed ASSERT leaves only this
        // helper, and the calling test runs on unless it checks for the failure itself.
        ASSERT_TRUE(WalkTo(Pos("/Mines/Mine1/Zone")));
        FramesUntil([&] { return mine()->currentState == E_IceMineStates::working; }, 300);
        ASSERT_EQ(mine()->currentState, E_IceMineStates::working);
    }
    // A save in which the first mine is bought, with `cubes` in its depot and the given levels.
    void SaveBoughtMine(int cubes, int speedLevel = 1, int storageLevel = 1, int money = 26) {
        // The second value of a record is what is still to be paid: 0 makes mine-1 bought, while
        // mine-2 keeps its full 500. The price index is written as level minus one, so speed level
        // 2 gives index 1 and the next price 20. Speed levels 1 to 3 and storage levels 1 to 2
        // keep the index within the scene's lists. At storage level 1, 13 cubes fill the depot.
        PrepareSave([&](MainSaveLoad& s) {
            s.currentPlayerMoney = money;
            s.iceMineReferences.emplace();
            s.iceMineReferences->Add(MainSaveLoad::IceMineReferences("mine-1", 0, cubes, speedLevel,
                                                                     speedLevel - 1, storageLevel,
                                                                     storageLevel - 1));
            s.iceMineReferences->Add(MainSaveLoad::IceMineReferences("mine-2", 500, 0, 1, 0, 1, 0));
        });
    }
    // Stands still in a station's zone until its panel has faded in.
    void OpenStation(const std::string& path, UpgradeStation* station) {
        // The player has to come to rest in the zone, as the fill starts only for one who stands
        // still. Fill and fade take 0.3 s and 0.15 s, 27 frames together, so the limit of 120
        // leaves plenty of room.
        ASSERT_TRUE(WalkTo(Pos(path)));
        // Both conditions are needed, because alpha alone doesn't tell whether the panel is
        // switched on.
        FramesUntil([&] { return station->upgradeCanvas->gameObject()->activeSelf() && station->upgradeCanvas->alpha >= 1; },
                    120);
        // Reports a panel that did not open in time, since the wait also ends when its limit is
        // reached.
        ASSERT_FLOAT_EQ(station->upgradeCanvas->alpha, 1.0f);
    }
    // Cards are found by their order in the container, counted from 0. On the mine station 0 is
    // speed and 1 is storage.
    eng::GameObject* Card(UpgradeStation* station, int i) const {
        return station->upgradeUIContainer->GetChild(i)->gameObject();
    }
    // The label is the name of a child in CardTemplate and must be Level or Price: Icon carries an
    // Image and no Text, and the result is used without a null check.
    std::string CardLabel(UpgradeStation* station, int i, const char* label) const {
        return Card(station, i)->transform()->Find(label)->gameObject()->GetComponent<eng::Text>()->text;
    }
    // Reads the parameter that drives the worker's animator: 1 leads from Idle to Work and 0 back
    // again. It shows what the worker was last told, even if the animation has not changed over
    // yet.
    int WorkState(int i) const { return worker(i)->animator->GetInteger("movementState"); }
};

}  // namespace minetest
