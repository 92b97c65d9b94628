// A small island from a scene text, started the way the game starts it (the game manager finds the
// island level and runs its start-up): the player, the wallet, one igloo for 30 with three levels
// (domes of ice blocks), its unlock zone, delivery zone, money depot, visitor manager, fire and bars,
// and its type selector station. The player is driven with the joystick, as a person drives it; the
// save goes to a fresh data folder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/buildings/Unlocker.h"
#include "island/buildings/iceCubeDepotScript.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/IgloAiManager.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerController.h"
#include "island/player/StackManager.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"
#include "island/upgrades/UpgradeManagerSelecter.h"
#include "tests/common/IslandWorld.h"
#include "tests/common/PlayerRig.h"
#include "tests/island_mines/PlayerDriver.h"

namespace iglotest {

// One igloo level: a dome of eight blocks in three rows (4, 3, 1) and, on the same object, the
// structure, the build script and the delivery zone to the igloo's left.
inline std::string Level(int n, int neededIce, float meltTime) {
    // The name doubles as a path segment: level 2 becomes L2, which the scene lists under
    // /Iglos/Iglo1/Hidden/Levels and the fixture's level(i) builds by the same rule. Changing it
    // here alone breaks both.
    const std::string name = "L" + std::to_string(n);
    // Block width and depth grow with the level: 1.0 for level 0, 1.15 for level 1, 1.3 for level
    // 2. The height stays at 0.5, which matches the step between the rows at 0.25, 0.75 and 1.25.
    const std::string k = std::to_string(1.0f + 0.15f * static_cast<float>(n));
    // Returns one block as JSON text without a trailing comma, so the caller places the
    // separators. The position arrives as ready text and goes between the brackets unchecked; a
    // malformed one shows up only when the scene is parsed.
    auto block = [&](const char* id, const char* pos) {
        return std::string(R"({"name": ")") + id + R"(", "position": [)" + pos + R"(], "scale": [)" + k + ", 0.5, " +
               k + R"(], "components": [
          {"type": "MeshRenderer", "mesh": "box", "color": "#CFEFFF", "material": {"_Melt": 0, "_Fire": 0}},
          {"type": "BuildCube"}]})";
    };
    // The ids here and in the loop below must stay the same set: buildCubes refers to the blocks
    // by the path ./id, so an id on one side only gives a block outside the structure or a
    // reference without a target. Their order in the loop matters too, since the tests address the
    // first and the last entry of buildCubes.
    const std::string blocks[] = {block("B0", "-1, 0.25, 0"), block("B1", "1, 0.25, 0"), block("B2", "0, 0.25, 1"),
                                  block("B3", "0, 0.25, -1"), block("M0", "-0.6, 0.75, 0"),
                                  block("M1", "0.6, 0.75, 0"), block("M2", "0, 0.75, 0.6"), block("Top", "0, 1.25, 0")};
    std::string list, children;
    // The first entry gets no separator because the list is still empty then, so the result fits
    // straight between the brackets of a JSON array.
    for (const char* id : {"B0", "B1", "B2", "B3", "M0", "M1", "M2", "Top"})
        list += std::string(list.empty() ? "" : ", ") + "\"./" + id + "\"";
    // Here every block is followed by a comma, the last one too, because the Board object comes
    // after them in the children array. Without Board the comma would be left dangling.
    for (const auto& b : blocks) children += b + ", ";
    // The trigger spans x from -6 to -4 and z from -1 to 1 around the level's origin, and
    // DeliverySpot aims at its middle, so moving one means moving the other. The builder path "."
    // is the level's own object, so the IceBuilder has to stay on the same object as the build
    // script.
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "BoxCollider", "isTrigger": true, "center": [-5, 0, 0], "size": [2, 1, 2]},
        {"type": "IceBuilder", "buildCubes": [)" + list + R"(]},
        {"type": "IgloBuildScript", "totalMeltTime": )" + std::to_string(meltTime) + R"(, "builder": ".",
         "neededIce": )" + std::to_string(neededIce) + R"(, "ParentIglo": "/Iglos/Iglo1",
         "progressText": "./Board/Text", "progressImage": "./Board"}],
      "children": [)" + children + R"(
        {"name": "Board", "position": [-5, 2, 0], "components": [{"type": "Canvas", "renderMode": "worldSpace"},
           {"type": "RectTransform"}],
         "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]})";
}

// The price goes into the scene as both the opening cost and the remaining cost, so without a save
// record nothing has been paid yet. Passing 0 gives an igloo with nothing left to pay when the
// level starts.
inline std::string Scene(int igloCost = 30) {
    const std::string cost = std::to_string(igloCost);
    // Paths with a leading slash start at the scene root and those with ./ at the object itself,
    // so renaming or moving an object means changing each path that names it. The cube, note and
    // money templates are inactive objects, which is why GiveCubes has to switch its copies on.
    // The levels are spliced in with 6, 9 and 12 ice and stays of 4, 5 and 6 s, and the tests
    // count on these numbers, as they do on the group sizes 2, 3 and 4.
    return std::string(R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager"}]},
  {"name": "Speed", "components": [{"type": "CounterScriptableObject", "_cost": 40, "maxValue": 3}]},
  {"name": "Storage", "components": [{"type": "CounterScriptableObject", "_cost": 50, "maxValue": 3}]},
  {"name": "Joystick", "components": [{"type": "Joystick"}]},
  {"name": "Cube", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box"}, {"type": "CollectibleIce", "_renderer": "."}]},
  )" + islandtest::PlayerObject({.radius = 0.4f, .maxSpeed = 5, .maxAmount = 8}) + R"(,
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Money", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "anchoredPosition": [120, -60], "sizeDelta": [160, 60]},
        {"type": "Text", "text": "0"}, {"type": "UI_Money", "moneyText": "."}, {"type": "MoneyManager", "ui_Money": "."}]},
     {"name": "Max", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": "MAX"}]},
     {"name": "Note", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [40, 24]},
        {"type": "Image", "color": "#4CAF50"}, {"type": "MoneyUiMovement", "width": 80}]},
     {"name": "Templates", "active": false, "components": [{"type": "RectTransform"}], "children": [
       {"name": "IgloCard", "components": [
          {"type": "RectTransform", "sizeDelta": [150, 190]}, {"type": "Image", "color": "#2E6FD8"},
          {"type": "Button", "onClick": [{"target": "/Canvas/Templates/IgloCard", "component": "UpgradeCardSelection",
             "method": "ExecuteTheEvent"}]},
          {"type": "UpgradeCardSelection", "buttonImage": "./Icon", "levelText": "./Level", "UIText": "./Price"}],
        "children": [
          {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image"}]},
          {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]},
          {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
     {"name": "IgloPanel", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 120], "sizeDelta": [500, 220]},
        {"type": "CanvasGroup"}],
      "children": [{"name": "Cards", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "HorizontalLayoutGroup", "spacing": 10, "childAlignment": "middleCenter"}]}]}]},
  {"name": "Level", "components": [{"type": "IceIslandLevelManager", "Sublevels": ["./Stage"], "playerT": "/Player",
     "igloM": "/Iglos", "moneyManager": "/Canvas/Money"}],
   "children": [{"name": "Stage", "components": [{"type": "SubLevel", "SubSystems": ["./Hold"]}],
     "children": [{"name": "Hold", "components": [{"type": "HoldSubSystem"}]}]}]},
  {"name": "Customers", "components": [{"type": "CustomerManager", "customerSpawnCountPerBuildingAvailable": [4]}]},
  {"name": "Money", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box", "color": "#4CAF50"},
     {"type": "Money", "spacing": 0.6, "additiveHeight": 0.1, "moneyUiToSpawn": "/Canvas/Note"}]},
  {"name": "Iglos", "components": [{"type": "IgloManager"}], "children": [
    {"name": "Iglo1", "position": [0, 0, 12], "components": [
       {"type": "Iglo", "ID": "iglo-1", "igloOpenCost": )" + cost + R"(, "remainingCost": )" + cost + R"(,
        "parentManager": "/Iglos", "thisObjectOpener": "/Next", "igloAiManager": "./Visitors",
        "moneyDepotRef": "./Depot", "_unlocker": "./Zone", "buildingAdder": ".",
        "_upgradeManagerSelecter": "/IgloStation",
        "igloTypes": [{"index": 0, "cost": 0, "sprite": "igloo-0"}, {"index": 1, "cost": 50, "sprite": "igloo-1"},
                      {"index": 2, "cost": 120, "sprite": "igloo-2"}],
        "iglos": ["./Hidden/Levels/L0", "./Hidden/Levels/L1", "./Hidden/Levels/L2"],
        "igloMesh": "./Hidden/Mesh", "fireRoot": "./Hidden/Fire",
        "buildProgressBarImage": "./Hidden/Bars/Build", "inServiceProgressBarImage": "./Hidden/Bars/Service"},
       {"type": "BuildingAdderToCustomerManager", "owner": "."},
       {"type": "BoxCollider", "size": [3, 1, 3]}],
     "children": [
       {"name": "Hidden", "children": [
          {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": "#E8F6FF"}]},
          {"name": "Fire", "active": false, "position": [0, 0.3, 0], "components": [
             {"type": "MeshRenderer", "mesh": "cone", "color": "#FF8A00"}]},
          {"name": "Bars", "position": [0, 3, 0], "components": [{"type": "Canvas", "renderMode": "worldSpace"},
             {"type": "RectTransform"}], "children": [
             {"name": "Build", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "horizontal",
                "fillAmount": 0.5}]},
             {"name": "Service", "active": false, "components": [{"type": "RectTransform"},
                {"type": "Image", "fillMethod": "horizontal", "fillAmount": 1}]}]},
          {"name": "Levels", "children": [)" +
           Level(0, 6, 4) + ", " + Level(1, 9, 5) + ", " + Level(2, 12, 6) + R"(]}]},
       {"name": "Zone", "position": [0, 0, -6], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": "/Iglos/Iglo1", "unlockerCollider": ".", "unlockerBuyRoot": "./Board",
           "unlockerText": "./Board/Price", "hidingObjRoot": "/Iglos/Iglo1/Hidden", "buyFillBar": "./Board/Fill",
           "scaleRoot": "./Board"}],
        "children": [{"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"},
           {"type": "RectTransform"}], "children": [
             {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "radial360"}]},
             {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
       {"name": "Depot", "position": [5, 0, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "MoneyDepot", "spawnPoint": "./Pile", "rows": 3, "columns": 2, "moneyToSpawn": "/Money"}],
        "children": [{"name": "Pile"}]},
       {"name": "Visitors", "components": [{"type": "IgloAiManager", "parentIglo": "/Iglos/Iglo1",
          "sitPoints": ["./Seat0", "./Seat1", "./Seat2", "./Seat3"], "maxCustomerCountByLevel": [2, 3, 4]}],
        "children": [{"name": "Seat0", "components": [{"type": "SitPoint"}]},
                     {"name": "Seat1", "components": [{"type": "SitPoint"}]},
                     {"name": "Seat2", "components": [{"type": "SitPoint"}]},
                     {"name": "Seat3", "components": [{"type": "SitPoint"}]}]}]}]},
  {"name": "Next", "active": false, "components": [{"type": "ObjectOpener"}]},
  {"name": "CubeDepot", "position": [-8, 0, 4], "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
     {"type": "iceCubeDepotScript", "placementPoint": "./Place", "MaxIceCount": 3, "row": 2, "column": 1,
      "spacing": 1, "height": 0.1, "parentIglo": "/Iglos/Iglo1"}],
   "children": [{"name": "Place", "position": [0.5, 0.2, 0]}]},
  {"name": "IgloStation", "position": [8, 0, 4], "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
     {"type": "UpgradeManagerSelecter", "parentIglo": "/Iglos/Iglo1", "upgradeCardSelection": "/Canvas/Templates/IgloCard",
      "upgradeCanvas": "/Canvas/IgloPanel", "upgradeUIContainer": "/Canvas/IgloPanel/Cards", "meshRoot": "./Body",
      "fillImage": "./Board/Fill"}],
   "children": [
     {"name": "Body", "rotation": [0, 45, 0], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
     {"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
      "children": [{"name": "Fill", "components": [{"type": "RectTransform"},
        {"type": "Image", "fillMethod": "radial360", "fillAmount": 0}]}]}]}
]})");
}

// The same island with tourists: a spawn point, a waiting line behind the igloo and a leaving
// point, and the visitors' way in through the igloo's back door.
inline std::string VisitScene() {
    // Works on a copy of the default scene text, so both scenes share one layout. The pieces to be
    // replaced must match Scene character for character, spaces included; editing such a piece
    // there means editing it here as well.
    std::string s = Scene();
    // Replaces the first occurrence only. When the piece isn't found, find yields npos and replace
    // throws std::out_of_range, so a stale pattern ends the test instead of quietly giving a scene
    // without tourists.
    auto swap = [&s](const std::string& from, const std::string& to) { s.replace(s.find(from), from.size(), to); };
    // The new text closes the Customers object itself and ends inside the components of Line. The
    // brackets that followed the old component in Scene then close Line instead, so Line must stay
    // the last object here and must not bring its own closing brackets.
    swap(R"({"type": "CustomerManager", "customerSpawnCountPerBuildingAvailable": [4]})",
         R"({"type": "CustomerManager", "spawnPoints": ["/Spawn"], "spawnableCustomers": ["/Templates3D/Tourist"],
             "customerSpawnCountPerBuildingAvailable": [4], "waitingLines": ["/Line"], "AiParentPoint": "/Crowd",
             "leavingPoint": "/Leave", "minWait": 0.5, "maxWait": 1}]},
  {"name": "Templates3D", "active": false, "children": [{"include": "parts/customer.json", "name": "Tourist"}]},
  {"name": "Spawn", "position": [-10, 0, 24], "rotation": [0, 90, 0]},
  {"name": "Leave", "position": [10, 0, 24]},
  {"name": "Crowd"},
  {"name": "Line", "position": [-2, 0, 20], "components": [{"type": "CustomerWaitingLine", "lineSpace": 1.2})");
    // Door is named both as a waypoint and as the exit, so moving it changes the way in and the
    // way out together. The ./ paths resolve against Visitors, which is why the next swap adds
    // both points as its children.
    swap(R"("sitPoints": ["./Seat0", "./Seat1", "./Seat2", "./Seat3"],)",
         R"("sitPoints": ["./Seat0", "./Seat1", "./Seat2", "./Seat3"], "waypoints": ["./Door"], "Enter": ["./Inside"],
          "Exit": ["./Door"], "leaveWaypoints": ["/Leave"],)");
    // Puts the two points in front of Seat0 and repeats the opening of Seat0, because the rest of
    // that object follows unchanged. With the igloo at z 12, Door ends up at z 14.5 and Inside at
    // z 13, on the side of the waiting line at z 20.
    swap(R"({"name": "Seat0", "components")", R"({"name": "Door", "position": [0, 0, 2.5]},
                     {"name": "Inside", "position": [0, 0, 1]},
                     {"name": "Seat0", "components")");
    return s;
}

using islandtest::ReadSaveFile;

// Returns a pointer into the save passed in, so that save must outlive its use. The result is null
// when the save has no igloo list or no record with this id; if an id were there twice, the first
// record would win.
inline const MainSaveLoad::IgloReferences* IgloRecord(const MainSaveLoad& s, const std::string& id = "iglo-1") {
    if (!s.igloReferences) return nullptr;
    for (auto& r : *s.igloReferences)
        if (r.ID == id) return &r;
    return nullptr;
}

// Joins a world that loads scenes and steps frames with a driver that moves the player. A test
// usually prepares a save, calls Start, walks or calls the igloo directly, steps frames and then
// checks. Scene objects are looked up again on each call, so the accessors still hold after
// Restart, while a raw pointer kept from before it does not.
class IgloTest : public islandtest::IslandWorld, public minetest::PlayerDriver {
protected:
    IgloTest() : IslandWorld({"ice-igloo-test", 5}) {}

    // A save with the igloo's record as given and `money` in the wallet.
    void SaveIgloo(int remaining, E_IgloStates state, int level = 0, int notes = 0, int money = 26) {
        PrepareSave([&](MainSaveLoad& s) {
            s.currentPlayerMoney = money;
            // Builds a new, empty list, so the save ends up with exactly one igloo record.
            s.igloReferences.emplace();
            // The arguments go by position, and remaining, level and notes are all plain ints that
            // the compiler can't tell apart. The id has to equal the igloo's ID in the scene, or
            // the record belongs to no building there.
            s.igloReferences->Add(MainSaveLoad::IgloReferences("iglo-1", remaining, level, notes, 0, state));
        });
    }

    void WireInput(eng::World& fresh) override {
        // The input goes back to its defaults before the driver is hooked to the new world, so a
        // joystick still held at the end of one run doesn't steer the player in the next.
        input = {};
        Hook(fresh);
    }
    // Loads the scene and runs the first frame, in which the game manager starts the level.
    void Start(const std::string& scene = Scene()) {
        LoadScene(scene, "igloo-test.json");
        // Tests read the igloo right after Start. Without this frame they would see the bare scene
        // values instead of the state restored from the save.
        Frames(1);
    }
    // Quits (the pending saves reach the disk) and starts again from the file.
    void Restart() { Start(std::string(scene_)); }

    Iglo* iglo() const { return Get<Iglo>("/Iglos/Iglo1"); }
    // Also finds levels that are switched off, so a test can inspect the one no longer in use. The
    // index isn't checked; the scene has 0, 1 and 2.
    IgloBuildScript* level(int i) const { return Get<IgloBuildScript>("/Iglos/Iglo1/Hidden/Levels/L" + std::to_string(i)); }
    // Goes through the build script's own reference, so a test looks at the very structure that
    // the script works on.
    IceBuilder* structure(int i) const { return level(i)->builder.Get(); }
    IgloAiManager* visitors() const { return Get<IgloAiManager>("/Iglos/Iglo1/Visitors"); }
    MoneyDepot* depot() const { return Get<MoneyDepot>("/Iglos/Iglo1/Depot"); }
    Unlocker* zone() const { return Get<Unlocker>("/Iglos/Iglo1/Zone"); }
    UpgradeManagerSelecter* selector() const { return Get<UpgradeManagerSelecter>("/IgloStation"); }
    // The wallet and the stack come from static instances instead of paths. They belong to the
    // running scene, so use them only after Start.
    MoneyManager* wallet() const { return MoneyManager::instance.Get(); }
    StackManager* stack() const { return StackManager::instance.Get(); }
    // Reads the fire object's own flag, which the scene sets to false. It says nothing about the
    // Hidden parent, which is off until the igloo is bought.
    bool FireShown() const { return Go("/Iglos/Iglo1/Hidden/Fire")->activeSelf(); }
    // Where the player stands to deliver cubes: the levels' zone, left of the igloo.
    eng::Vec3 DeliverySpot() const { return Pos("/Iglos/Iglo1") + eng::Vec3(-5, 0, 0); }

    // `n` cubes flown into the player's hands, as a mine depot hands them over.
    std::vector<CollectibleIce*> GiveCubes(int n, bool land = true) {
        // The pointers come back in the order of launch and own nothing. A cube is destroyed once
        // it has landed in the igloo, so a test that follows one that far should hold an eng::Ref.
        std::vector<CollectibleIce*> cubes;
        for (int i = 0; i < n; i++) {
            // The copy starts 2 units to the side, so that it has a stretch to fly. It must be
            // active before LerpToPlayer starts the flight, and the template it comes from is not.
            eng::GameObject* go = w->Instantiate(*Go("/Cube"), PlayerPosition() + eng::Vec3(2, 0, 0), eng::Identity());
            go->SetActive(true);
            cubes.push_back(go->GetComponent<CollectibleIce>());
            cubes.back()->LerpToPlayer();
        }
        // Waits until every cube has reached the hands. With land false the cubes are still in the
        // air on return, and a zone the player already stands in can take them in mid-flight.
        if (land)
            FramesUntil([&] {
                for (auto* c : cubes)
                    if (!c->hasArrivedToStacks) return false;
                return true;
            });
        return cubes;
    }
    // Every block of a level's structure at `share` of its full health.
    void SetHealth(int lvl, float share) {
        // Scales each block from its own maximum, so the total becomes the same share of the
        // level's ice: 0.5 gives 3 of 6 on level 0. The blocks are written directly, so the total
        // has to be recalculated afterwards, or it would still be the old sum.
        IceBuilder* b = structure(lvl);
        for (auto& c : b->buildCubes) c->health = c->_maxHealth * share;
        b->CalculateCurrentHealth();
    }
    // Walks into the unlock zone and stands there until the igloo is bought.
    void BuyIgloo() {
        // A failed ASSERT leaves only this helper, and the calling test goes on with its own
        // checks. The purchase gets at most 300 frames, 5 s at 60 frames a second, and the last
        // ASSERT tells a timeout from a sale.
        ASSERT_TRUE(WalkTo(Pos("/Iglos/Iglo1/Zone")));
        FramesUntil([&] { return iglo()->remainingCost <= 0; }, 300);
        ASSERT_LE(iglo()->remainingCost, 0);
    }
    // Cards are numbered by their place under the container. The container is empty in the scene
    // text, so an index is valid only once the selector has put its cards there.
    eng::GameObject* Card(int i) const { return selector()->upgradeUIContainer->GetChild(i)->gameObject(); }
    // The label is the name of a child of the card that carries a Text: Level or Price in the
    // template. Icon has only an Image, so it can't be asked for here.
    std::string CardLabel(int i, const char* label) const {
        return Card(i)->transform()->Find(label)->gameObject()->GetComponent<eng::Text>()->text;
    }
};

}  // namespace iglotest
