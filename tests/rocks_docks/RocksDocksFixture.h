// A small island with one penguin rock and one ice dock, each with its structure, delivery zone,
// unlock zone, money depot, visitor manager and spots, under their registries. Customers are bare
// walkers put straight into the waiting queue. The save goes to a fresh data folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/DataFolder.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/World.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/IceDockBuildScript.h"
#include "island/buildings/Penguin.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/PenguinRockPenguinManager.h"
#include "island/buildings/PenguinRocksBuilder.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/CustomerAnimatorController.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/IceDockAiManager.h"
#include "island/customers/PenguinRockAiManager.h"
#include "island/customers/SitPoint.h"
#include "island/money/MoneyDepot.h"
#include "island/player/CollectibleIce.h"
#include "island/player/StackManager.h"
#include "island/save/IceDockManager.h"
#include "island/save/MainSaveLoad.h"
#include "island/save/PenguinRockManager.h"
#include "tests/common/IslandWorld.h"
#include "tests/common/Walker.h"

namespace rockstest {

// Tests that count frames build on this step: 240 frames make 4 s, the time between two intake
// checks, so a loop of 480 frames spans two checks.
constexpr float kDt = 1.0f / 60;

// A slab of four blocks in two layers (each block 1 health of 4).
inline std::string Blocks(const std::string& owner) {
    // Collects bare list entries without the enclosing brackets, because the caller puts them
    // inside a "children" list it has already opened and adds the Board entry after them.
    std::string s;
    // Two columns at x -0.5 and 0.5, lower layer first: B0 and B1 sit at height 0.25, B2 and B3 at
    // 0.75. Whatever works through the blocks by index therefore takes the bottom layer before the
    // top one.
    const char* pos[] = {"-0.5, 0.25, 0", "0.5, 0.25, 0", "-0.5, 0.75, 0", "0.5, 0.75, 0"};
    // The separator goes in front of each entry but the first, so the text neither starts nor ends
    // with a comma and stays valid JSON where Scene() continues the list. The names B0 to B3 must
    // match the "./B0" to "./B3" paths in the buildCubes of both structures; another count here
    // needs the same change there.
    for (int i = 0; i < 4; i++)
        s += std::string(i ? ", " : "") + R"({"name": "B)" + std::to_string(i) + R"(", "position": [)" + pos[i] +
             R"(], "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"_Melt": 0, "_Fire": 0}},
               {"type": "BuildCube"}]})";
    (void)owner;
    return s;
}

// The default prices, 40 and 60, are repeated in Bought() as the amounts still to pay on an
// unbought building, so change them together. The wiring test cuts pieces out of this text by
// exact match, which makes key order and spacing matter as well.
inline std::string Scene(int rockCost = 40, int dockCost = 60) {
    const std::string rc = std::to_string(rockCost), dc = std::to_string(dockCost);
    // The costs are spliced between raw string pieces as plain numbers. The rock's goes in twice,
    // as its price and as what remains to be paid, while the dock gets only a price. Cube and
    // Money are inactive templates: Carry() copies the first, and both depots name the second as
    // what they spawn. Both buildings hold at most 2 visitors; the rock has a spot for each and
    // the dock has one to spare.
    return std::string(R"({"objects": [
  {"name": "Customers", "components": [{"type": "CustomerManager", "customerSpawnCountPerBuildingAvailable": [0, 0]}]},
  {"name": "Leaving", "position": [0, 0, -20]},
  {"name": "Cube", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box"}, {"type": "CollectibleIce", "_renderer": "."}]},
  {"name": "Carrier", "components": [{"type": "CounterScriptableObject", "_levelIndex": 0},
     {"type": "StackManager", "stackPoint": "./Point", "MaxAmount": 8, "handTransform": "./Point", "uiMax": "./Max",
      "storage": "."}],
   "children": [{"name": "Point", "position": [0, 1, 0]}, {"name": "Max", "active": false}]},
  {"name": "Money", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box"}, {"type": "Money", "spacing": 0.5, "additiveHeight": 0.1}]},
  {"name": "RockNext", "active": false, "components": [{"type": "ObjectOpener"}]},
  {"name": "DockNext", "active": false, "components": [{"type": "ObjectOpener"}]},
  {"name": "Rocks", "components": [{"type": "PenguinRockManager"}], "children": [
    {"name": "Rock1", "position": [10, 0, 0], "components": [
       {"type": "PenguinRock", "ID": "rock-1", "penguinRockOpenCost": )" + rc + R"(, "remainingCost": )" + rc + R"(,
        "parentManager": "/Rocks", "thisObjectOpener": "/RockNext", "penguinManager": "./Troop",
        "penguinRocksBuilder": "./Ice", "penguinRockAiManager": "./Visitors", "moneyDepotRef": "./Depot",
        "_unlocker": "./Zone", "buildingAdder": ".", "penguinHoldPoint": "./Hold", "penguinRockMesh": "./Mesh"},
       {"type": "BuildingAdderToCustomerManager", "owner": "."}],
     "children": [
       {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},
       {"name": "Hold", "position": [0, 1, 0], "children": [
          {"name": "Stay0", "position": [-0.5, 0, 0]}, {"name": "Stay1", "position": [0.5, 0, 0]}]},
       {"name": "Ice", "components": [
          {"type": "BoxCollider", "isTrigger": true, "center": [-4, 0, 0], "size": [2, 1, 2]},
          {"type": "IceBuilder", "buildCubes": ["./B0", "./B1", "./B2", "./B3"]},
          {"type": "PenguinRocksBuilder", "totalMeltTime": 60, "builder": ".", "neededIce": 4,
           "parentPenguinRock": "/Rocks/Rock1", "progressText": "./Board/Text"}],
        "children": [)" + Blocks("Rock1") + R"(,
          {"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
           "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
       {"name": "Troop", "components": [{"type": "PenguinRockPenguinManager", "penguins": ["./P0", "./P1"],
          "penguinsStayPos": ["../Hold/Stay0", "../Hold/Stay1"], "penguinSpawnPos": "./Away"}],
        "children": [
          {"name": "P0", "components": [{"type": "Animator"}, {"type": "Penguin", "penguinAnimator": "."}]},
          {"name": "P1", "components": [{"type": "Animator"}, {"type": "Penguin", "penguinAnimator": "."}]},
          {"name": "Away", "position": [0, 0, 6]}]},
       {"name": "Zone", "position": [0, 0, -5], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": "/Rocks/Rock1", "unlockerCollider": ".", "buyFillBar": "./Fill"}],
        "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
       {"name": "Depot", "position": [4, 0, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "MoneyDepot", "spawnPoint": "./Pile", "rows": 3, "columns": 2, "moneyToSpawn": "/Money"}],
        "children": [{"name": "Pile"}]},
       {"name": "Visitors", "components": [{"type": "PenguinRockAiManager", "parentPenguinRock": "/Rocks/Rock1",
          "stayTimePerCustomer": 6, "maxCustomerCount": 2, "waypoints": ["./W0"], "leaveWaypoints": ["./L0"],
          "customerLeavePoints": ["./L0"], "sitpoints": ["./S0", "./S1"]}],
        "children": [{"name": "W0", "position": [-2, 0, -2]}, {"name": "L0", "position": [-6, 0, -6]},
                     {"name": "S0", "position": [-1, 0, -1], "components": [{"type": "SitPoint"}]},
                     {"name": "S1", "position": [1, 0, -1], "components": [{"type": "SitPoint"}]}]}]}]},
  {"name": "Docks", "components": [{"type": "IceDockManager", "iceDocks": ["./Dock1"]}], "children": [
    {"name": "Dock1", "position": [-10, 0, 0], "components": [
       {"type": "IceDock", "ID": "dock-1", "IceDockOpenCost": )" + dc + R"(,
        "parentManager": "/Docks", "thisObjectOpener": "/DockNext", "iceDockBuildScript": "./Ice",
        "iceDockAiManager": "./Visitors", "moneyDepotRef": "./Depot", "_unlocker": "./Zone", "buildingAdder": ".",
        "iceDockMesh": "./Mesh", "oltaRoot": "./Gear"},
       {"type": "BuildingAdderToCustomerManager", "owner": "."}],
     "children": [
       {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
       {"name": "Gear", "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]},
       {"name": "Ice", "components": [
          {"type": "BoxCollider", "isTrigger": true, "center": [4, 0, 0], "size": [2, 1, 2]},
          {"type": "IceBuilder", "buildCubes": ["./B0", "./B1", "./B2", "./B3"]},
          {"type": "IceDockBuildScript", "totalMeltTime": 60, "builder": ".", "neededIce": 4,
           "parentIceDock": "/Docks/Dock1", "progressText": "./Board/Text"}],
        "children": [)" + Blocks("Dock1") + R"(,
          {"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform"}],
           "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
       {"name": "Zone", "position": [0, 0, -5], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": "/Docks/Dock1", "unlockerCollider": ".", "buyFillBar": "./Fill"}],
        "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
       {"name": "Depot", "position": [-4, 0, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "MoneyDepot", "spawnPoint": "./Pile", "rows": 3, "columns": 2, "moneyToSpawn": "/Money"}],
        "children": [{"name": "Pile"}]},
       {"name": "Visitors", "components": [{"type": "IceDockAiManager", "parentIceDock": "/Docks/Dock1",
          "waitTimePerCustomerGroup": 6, "maxCustomerCount": 2, "customerArrivePoints": ["./A0"],
          "leaveWaypoints": ["./L0"], "sitPoints": ["./S0", "./S1", "./S2"]}],
        "children": [{"name": "A0", "position": [2, 0, -2]}, {"name": "L0", "position": [6, 0, -6]},
                     {"name": "S0", "position": [1, 0, -1], "components": [{"type": "SitPoint"}]},
                     {"name": "S1", "position": [2, 0, -1], "components": [{"type": "SitPoint"}]},
                     {"name": "S2", "position": [3, 0, -1], "components": [{"type": "SitPoint"}]}]}]}]}
]})");
}

using islandtest::ReadSaveFile;

// No player here: input, screen and haptics are left as they are.
class RocksDocksTest : public islandtest::IslandWorld {
protected:
    RocksDocksTest() : IslandWorld({"ice-rocks-test", 7, false}) {}
    // Refers to the pointer `sounds` itself and not to a copy of its value, so if the pointer is
    // replaced later, this name follows it.
    eng::RecordingSoundBackend*& sound = sounds;  // the name the tests here use

    // Loads the scene and starts it the way the island level does: the save, then the registries
    // (rocks before docks), then the first frame.
    void Start(const std::string& scene = Scene()) {
        // The objects must exist before the registries can be looked up below, and a save meant
        // for this run must be written before Start() is called, since MainSaveLoad::Load() comes
        // right after the scene.
        LoadScene(scene, "rocks-test.json");
        MainSaveLoad::Load();
        w->Find("/Rocks")->GetComponent<PenguinRockManager>()->Init();
        w->Find("/Docks")->GetComponent<IceDockManager>()->Init();
        // When Start() returns, one frame has already run, so a test's own time starts one kDt
        // into the level. Timings close to a check need a margin for it, as with 3.9 s before the
        // first intake and 4.2 s after it.
        w->Frame(kDt);
    }
    // Passes a copy of the text, so a load that replaces scene_ cannot change the argument it is
    // still reading.
    void Restart() { Start(std::string(scene_)); }
    void Seconds(double s) { w->RunSeconds(s); }

    // These accessors look the objects up afresh on each call instead of keeping pointers. Tests
    // that call Bought() several times in a loop load the scene again each time, and a pointer
    // taken before such a load must not be used after it. The paths and component types have to
    // match Scene().
    PenguinRock* rock() { return w->Find("/Rocks/Rock1")->GetComponent<PenguinRock>(); }
    IceDock* dock() { return w->Find("/Docks/Dock1")->GetComponent<IceDock>(); }
    PenguinRockAiManager* rockAi() { return rock()->penguinRockAiManager.Get(); }
    IceDockAiManager* dockAi() { return dock()->iceDockAiManager.Get(); }
    PenguinRockPenguinManager* troop() { return rock()->penguinManager.Get(); }
    CustomerManager* customers() { return CustomerManager::instance.Get(); }

    // A bare walker put into the waiting queue.
    CustomerController* Waiting(eng::Vec3 at = {0, 0, 0}) {
        // Creates the walker and hands it to the queue in one call, so visitors join in the order
        // of the calls. The stagger test depends on that when it expects group[0] to walk off
        // before group[1]. The returned pointer lets a test follow the visitor's state after a
        // building has taken it.
        CustomerController* c = testwalker::MakeWalker(*w, at, 4);
        customers()->AddCustomerToWaiting(c);
        return c;
    }
    // Cubes straight into the carried stack.
    void Carry(int n) {
        eng::GameObject* tmpl = w->Find("/Cube");
        // Zero or a negative n adds nothing. The count is not compared here with the Carrier's
        // MaxAmount of 8.
        for (int i = 0; i < n; i++) {
            eng::GameObject* go = eng::Instantiate(*tmpl, {0, 1, 0}, eng::Quat(1, 0, 0, 0), nullptr);
            // The template is inactive in the scene, so each copy is switched on before it joins
            // the stack.
            go->SetActive(true);
            StackManager::instance->AddCollectable(go->GetComponent<CollectibleIce>());
        }
    }
    // Melts `blocks` of the structure's four blocks away.
    static void MeltBlocks(IceBuilder* ice, int blocks) {
        // Sets the health directly, without waiting for melt time, from block 0 up. `blocks` may
        // be 4 at most, as the index is not checked against the list.
        for (int i = 0; i < blocks; i++) ice->buildCubes[static_cast<size_t>(i)]->health = 0;
        // The structure's total follows the blocks only once it is recalculated, so this comes
        // after the last change. With blocks = 2, two of four are left and the share is 0.5, the
        // level at which the rock takes nobody in.
        ice->CalculateCurrentHealth();
    }
    // Shows what a penguin is attached to at the moment. The scene wires two penguins, so i is 0
    // or 1.
    eng::Transform* PenguinParent(int i) { return troop()->penguins[static_cast<size_t>(i)]->transform()->parent(); }
    int Registrations(BuildingAdderToCustomerManager* b) {
        int n = 0;
        // Counts matches instead of stopping at the first one, so a building registered twice
        // gives 2 and can be told from one registered properly.
        for (auto& r : customers()->availableBuildings)
            if (r.Get() == b) n++;
        return n;
    }
    void SaveRecords(int rockRemaining, E_BuildingStates rockState, int rockNotes, int dockRemaining,
                     E_IceDockStates dockState, int dockNotes) {
        // Must run before Start(), which reads the save.
        PrepareSave([&](MainSaveLoad& s) {
            // Starts from a new, empty list, so the record added next is the only rock in the
            // save.
            s.penguinRockReferences.emplace();
            // The ID has to equal the one in the scene for the record to belong to that rock. The
            // record takes the notes before the state, the other way round from this function's
            // parameters.
            s.penguinRockReferences->Add(
                MainSaveLoad::PenguinRockReferences("rock-1", rockRemaining, rockNotes, rockState));
            s.iceDockReferences.emplace();
            s.iceDockReferences->Add(MainSaveLoad::IceDockReferences("dock-1", dockRemaining, dockNotes, dockState));
        });
    }
    // Only the bought ones serve, so the two never compete for the same queue.
    void Bought(bool rockBought, bool dockBought) {
        // A bought building has nothing left to pay and is in service; the other still owes its
        // full price. Bought(true, false) saves the rock with 0 remaining and InService, and the
        // dock with 60 remaining and UnBuildable. Both depots start with 0 notes, so the counts a
        // test reads come from its own releases.
        SaveRecords(rockBought ? 0 : 40, rockBought ? E_BuildingStates::InService : E_BuildingStates::UnBuildable, 0,
                    dockBought ? 0 : 60, dockBought ? E_IceDockStates::InService : E_IceDockStates::UnBuildable, 0);
        Start();
    }
};

}  // namespace rockstest
