// An island with igloos and tourists, started the way the game starts it: the player, the wallet and
// its screen notes, the customer manager with the tourist template, a waiting line, spawn points and
// a leaving point, and igloos that each have levels of ice blocks, a delivery zone, a money depot,
// visitor paths and seats. The player is driven with the joystick; the save goes to a fresh folder.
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
#include "engine/ObjectPool.h"
#include "engine/Random.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"
#include "island/customers/CustomerController.h"
#include "island/customers/CustomerManager.h"
#include "island/customers/CustomerWaitingLine.h"
#include "island/customers/IgloAiManager.h"
#include "island/customers/NavMeshManager.h"
#include "island/customers/SitPoint.h"
#include "island/money/Money.h"
#include "island/money/MoneyDepot.h"
#include "island/money/MoneyManager.h"
#include "island/money/MoneyUiMovement.h"
#include "island/money/UI_Money.h"
#include "island/player/CollectibleIce.h"
#include "island/player/JoystickHandler.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"
#include "island/player/StackManager.h"
#include "island/save/IgloManager.h"
#include "island/save/MainSaveLoad.h"
#include "tests/common/IslandWorld.h"
#include "tests/common/PlayerRig.h"

namespace income {

constexpr float kDt = 1.0f / 60;

inline std::string F(float v) { return std::to_string(v); }
inline std::string V(eng::Vec3 v) { return "[" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + "]"; }

struct IgloSetup {
    std::string name = "A";
    float x = 0;
    // Per level: group size, stay (melt) seconds, cubes.
    std::vector<int> groups{3};
    std::vector<float> stays{6};
    std::vector<int> cubes{8};
    int seats = 4;
    int cost = 40;
};

struct SceneSetup {
    std::vector<IgloSetup> iglos{IgloSetup{}};
    std::vector<int> caps{6};
    float minWait = 0.5f;
    float maxWait = 1.0f;
    // Depot grid.
    int rows = 3;
    int columns = 2;
};

// One level of an igloo: a ring of blocks, the structure, the build script and its delivery zone,
// 4 m to the igloo's left.
inline std::string LevelText(const std::string& iglo, int n, int cubes, float stay) {
    std::string blocks, list;
    const int count = 6;
    for (int i = 0; i < count; i++) {
        const float a = 6.2831853f * static_cast<float>(i) / count;
        const float h = i < 4 ? 0.3f : 0.9f;
        const float r = i < 4 ? 1.2f : 0.6f;
        const std::string id = "B" + std::to_string(i);
        blocks += std::string(blocks.empty() ? "" : ", ") + R"({"name": ")" + id + R"(", "position": )" +
                  V({r * std::cos(a), h, r * std::sin(a)}) + R"(, "scale": [0.8, 0.5, 0.8], "components": [
            {"type": "MeshRenderer", "mesh": "box", "color": "#D8F1FF", "material": {"_Melt": 0, "_Fire": 0}},
            {"type": "BuildCube"}]})";
        list += std::string(list.empty() ? "" : ", ") + "\"./" + id + "\"";
    }
    return R"({"name": "L)" + std::to_string(n) + R"(", "components": [
        {"type": "BoxCollider", "isTrigger": true, "center": [-4, 0, 0], "size": [2, 1, 2]},
        {"type": "IceBuilder", "buildCubes": [)" + list + R"(]},
        {"type": "IgloBuildScript", "totalMeltTime": )" + F(stay) + R"(, "builder": ".", "neededIce": )" +
           std::to_string(cubes) + R"(, "ParentIglo": "/Iglos/)" + iglo + R"(",
         "progressText": "./Board/Text", "progressImage": "./Board"}],
      "children": [)" + blocks + R"(,
        {"name": "Board", "position": [-4, 2, 0], "components": [{"type": "Canvas", "renderMode": "worldSpace"},
           {"type": "RectTransform"}],
         "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]})";
}

// An igloo at (x, 0, 12): its door 4 m in front (towards -z), the depot 4 m to its right.
inline std::string IgloText(const IgloSetup& s) {
    const std::string p = "/Iglos/" + s.name;
    std::string levels, levelRefs, groups, seats, seatRefs;
    for (size_t i = 0; i < s.groups.size(); i++) {
        levels += std::string(levels.empty() ? "" : ", ") +
                  LevelText(s.name, static_cast<int>(i), s.cubes[i], s.stays[i]);
        levelRefs += std::string(levelRefs.empty() ? "" : ", ") + "\"./Hidden/Levels/L" + std::to_string(i) + "\"";
        groups += std::string(groups.empty() ? "" : ", ") + std::to_string(s.groups[i]);
    }
    for (int i = 0; i < s.seats; i++) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(1, s.seats));
        seats += std::string(seats.empty() ? "" : ", ") + R"({"name": "Seat)" + std::to_string(i) +
                 R"(", "position": )" + V({0.8f * std::cos(a), 0, 0.8f * std::sin(a)}) +
                 R"(, "rotation": [0, )" + F(90.0f + 57.29578f * a) + R"(, 0], "components": [{"type": "SitPoint"}]})";
        seatRefs += std::string(seatRefs.empty() ? "" : ", ") + "\"./Seat" + std::to_string(i) + "\"";
    }
    return R"({"name": ")" + s.name + R"(", "position": )" + V({s.x, 0, 12}) + R"(, "components": [
       {"type": "Iglo", "ID": "iglo-)" + s.name + R"(", "igloOpenCost": )" + std::to_string(s.cost) +
           R"(, "remainingCost": )" + std::to_string(s.cost) + R"(,
        "parentManager": "/Iglos", "igloAiManager": "./Visitors", "moneyDepotRef": "./Depot",
        "_unlocker": "./Zone", "buildingAdder": ".", "iglos": [)" + levelRefs + R"(],
        "igloMesh": "./Hidden/Mesh", "fireRoot": "./Hidden/Fire"},
       {"type": "BuildingAdderToCustomerManager", "owner": "."}],
     "children": [
       {"name": "Hidden", "children": [
          {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": "#E8F6FF"}]},
          {"name": "Fire", "active": false, "position": [0, 0.3, 0], "components": [
             {"type": "MeshRenderer", "mesh": "cone", "color": "#FF8A00"}]},
          {"name": "Levels", "children": [)" + levels + R"(]}]},
       {"name": "Zone", "position": [0, 0, -7], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "Unlocker", "targetGO": ")" + p + R"(", "unlockerCollider": ".", "unlockerBuyRoot": "./Board",
           "unlockerText": "./Board/Price", "hidingObjRoot": ")" + p + R"(/Hidden", "buyFillBar": "./Board/Fill",
           "scaleRoot": "./Board"}],
        "children": [{"name": "Board", "components": [{"type": "Canvas", "renderMode": "worldSpace"},
           {"type": "RectTransform"}], "children": [
             {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "radial360"}]},
             {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]},
       {"name": "Depot", "position": [4, 0, -2], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
          {"type": "MoneyDepot", "spawnPoint": "./Pile", "rows": ROWS, "columns": COLUMNS, "moneyToSpawn": "/Templates/Note"}],
        "children": [{"name": "Pile"}]},
       {"name": "Visitors", "components": [{"type": "IgloAiManager", "parentIglo": ")" + p + R"(",
          "sitPoints": [)" + seatRefs + R"(], "maxCustomerCountByLevel": [)" + groups + R"(],
          "waypoints": ["./Path/Door"], "Enter": ["./Path/Inside"], "Exit": ["./Path/Door"],
          "leaveWaypoints": ["./Path/Away"]}],
        "children": [)" + seats + R"(,
          {"name": "Path", "children": [
             {"name": "Door", "position": [0, 0, -4], "rotation": [0, 0, 0]},
             {"name": "Inside", "position": [0, 0, -1]},
             {"name": "Away", "position": [2.5, 0, -6], "rotation": [0, 180, 0]}]}]}]})";
}

inline std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

inline std::string SceneText(const SceneSetup& setup) {
    std::string iglos, caps;
    for (const auto& s : setup.iglos) iglos += std::string(iglos.empty() ? "" : ", ") + IgloText(s);
    // A cap for every igloo: a short list goes on with its last entry.
    std::vector<int> capList = setup.caps;
    while (!capList.empty() && capList.size() < setup.iglos.size()) capList.push_back(capList.back());
    for (int c : capList) caps += std::string(caps.empty() ? "" : ", ") + std::to_string(c);
    std::string text = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30, -20], "rotation": [55, 0, 0],
   "components": [{"type": "Camera"}]},
  {"name": "Pool", "components": [{"type": "ObjectPool"}]},
  {"name": "Speed", "components": [{"type": "CounterScriptableObject", "_cost": 40, "maxValue": 3}]},
  {"name": "Storage", "components": [{"type": "CounterScriptableObject", "_cost": 50, "maxValue": 3}]},
  {"name": "Joystick", "components": [{"type": "Joystick"}]},
  {"name": "Templates", "active": false, "children": [
     {"name": "Cube", "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "CollectibleIce", "_renderer": "."}]},
     {"name": "Note", "scale": [0.3, 0.3, 0.3], "components": [
        {"type": "Money", "spacing": 0.6, "additiveHeight": 0.1, "moneyUiToSpawn": "/Canvas/Note"}],
      "children": [{"name": "Paper", "scale": [0.5, 0.05, 0.26], "components": [
        {"type": "MeshRenderer", "mesh": "box", "color": "#3FA34D"}]}]},
     {"include": "parts/customer.json"}]},
  )" + islandtest::PlayerObject({.z = -10, .radius = 0.4f, .maxSpeed = 6, .maxAmount = 12}) + R"(,
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Money", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "anchoredPosition": [120, -60], "sizeDelta": [160, 60]},
        {"type": "Text", "text": "0"}, {"type": "UI_Money", "moneyText": "."}, {"type": "MoneyManager", "ui_Money": "."}]},
     {"name": "Max", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": "MAX"}]},
     {"name": "Note", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [40, 24]},
        {"type": "Image", "color": "#4CAF50"}, {"type": "MoneyUiMovement", "width": 80}]}]},
  {"name": "Level", "components": [{"type": "IceIslandLevelManager", "Sublevels": ["./Stage"], "playerT": "/Player",
     "igloM": "/Iglos", "moneyManager": "/Canvas/Money"}],
   "children": [{"name": "Stage", "components": [{"type": "SubLevel", "SubSystems": ["./Hold"]}],
     "children": [{"name": "Hold", "components": [{"type": "HoldSubSystem"}]}]}]},
  {"name": "Spawn1", "position": [-22, 0, -4], "rotation": [0, 90, 0]},
  {"name": "Spawn2", "position": [22, 0, -4], "rotation": [0, -90, 0]},
  {"name": "Leave", "position": [0, 0, -22], "rotation": [0, 180, 0]},
  {"name": "Tourists"},
  {"name": "Line", "position": [0, 0, 3], "components": [
     {"type": "CustomerWaitingLine", "lineSpace": 1.2, "rotateTarget": "./Facing"}],
   "children": [{"name": "Facing"}]},
  {"name": "Customers", "components": [{"type": "CustomerManager", "spawnPoints": ["/Spawn1", "/Spawn2"],
     "spawnableCustomers": ["/Templates/Tourist"], "customerSpawnCountPerBuildingAvailable": [CAPS],
     "waitingLines": ["/Line"], "AiParentPoint": "/Tourists", "leavingPoint": "/Leave",
     "minWait": MINWAIT, "maxWait": MAXWAIT}]},
  {"name": "Iglos", "components": [{"type": "IgloManager"}], "children": [IGLOS]}
]})";
    text = Replace(text, "CAPS", caps);
    text = Replace(text, "MINWAIT", F(setup.minWait));
    text = Replace(text, "MAXWAIT", F(setup.maxWait));
    text = Replace(text, "IGLOS", iglos);
    text = Replace(text, "ROWS", std::to_string(setup.rows));
    text = Replace(text, "COLUMNS", std::to_string(setup.columns));
    return text;
}

inline std::filesystem::path MakeTempFolder() { return islandtest::MakeTempFolder("ice-income-test"); }

using islandtest::ReadSaveFile;
using islandtest::SaveFileBytes;

inline const MainSaveLoad::IgloReferences* IgloRecord(const MainSaveLoad& s, const std::string& id) {
    if (!s.igloReferences) return nullptr;
    for (auto& r : *s.igloReferences)
        if (r.ID == id) return &r;
    return nullptr;
}
// Wallet plus every saved note, in money.
inline int SavedWorth(const MainSaveLoad& s) {
    int worth = s.currentPlayerMoney;
    if (s.igloReferences)
        for (auto& r : *s.igloReferences) worth += MoneyUiMovement::kNoteValue * r.spawnedMoneyCount;
    return worth;
}

class Income : public islandtest::IslandWorld {
protected:
    struct Script {
        eng::Vec2 axes{0, 0};
    } input;

    Income() : IslandWorld({"ice-income-test", 11}) {}

    // A save from an earlier run: the given igloos bought and in service (their level and notes as
    // given), `money` in the wallet.
    struct Bought {
        std::string name;
        int level = 0;
        int notes = 0;
    };
    void PrepareSave(const std::vector<Bought>& bought, int money = 26) {
        IslandWorld::PrepareSave([&](MainSaveLoad& s) {
            s.currentPlayerMoney = money;
            s.igloReferences.emplace();
            for (const Bought& b : bought)
                s.igloReferences->Add(
                    MainSaveLoad::IgloReferences("iglo-" + b.name, 0, b.level, b.notes, 0, E_IgloStates::InService));
        });
    }
    // Puts back the file a restart at some earlier moment would have found.
    void WriteSaveFile(const std::vector<uint8_t>& bytes) {
        eng::SaveWriter::Default().Flush();
        std::ofstream out(MainSaveLoad::FilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Loads the scene and runs the first frame, in which the game manager starts the level.
    void Start(const SceneSetup& setup = {}) { StartText(SceneText(setup)); }
    void StartText(const std::string& text) {
        LoadScene(text, "income-test.json");
        Frames(1);
    }
    // A scene file under the assets folder, the same way.
    void StartFile(const std::string& file) {
        NewWorld();
        eng::SceneLoader::LoadFile(*w, file);
        Frames(1);
    }
    // A new world is driven by `input`.
    void WireInput(eng::World& fresh) override {
        input = {};
        fresh.onInput = [this] {
            eng::Input::BeginFrame();
            eng::Input::SetAxes(input.axes);
        };
    }
    // Quits (the pending saves reach the disk) and starts again from the file.
    void Restart() { StartText(std::string(scene_)); }

    void Frames(int n) {
        for (int i = 0; i < n; i++) w->Frame(kDt);
    }
    int FramesUntil(const std::function<bool()>& done, int limit = 3600) {
        return islandtest::RunUntil(*w, kDt, done, limit);
    }

    Iglo* iglo(const std::string& n = "A") const { return Get<Iglo>("/Iglos/" + n); }
    IgloAiManager* visitors(const std::string& n = "A") const { return Get<IgloAiManager>("/Iglos/" + n + "/Visitors"); }
    MoneyDepot* depot(const std::string& n = "A") const { return Get<MoneyDepot>("/Iglos/" + n + "/Depot"); }
    IgloBuildScript* level(const std::string& n = "A") const { return iglo(n)->CurrentLevel(); }
    IceBuilder* structure(const std::string& n = "A") const { return level(n)->builder.Get(); }
    bool FireShown(const std::string& n = "A") const { return iglo(n)->IsFireIgnited(); }
    static MoneyManager* wallet() { return MoneyManager::instance.Get(); }
    static CustomerManager* customers() { return CustomerManager::instance.Get(); }
    static StackManager* stack() { return StackManager::instance.Get(); }
    static PlayerController* player() { return PlayerController::instance.Get(); }
    static eng::Vec3 PlayerPosition() { return player()->pTrigger->transform()->position(); }
    eng::Vec3 DepotSpot(const std::string& n = "A") const { return Pos("/Iglos/" + n + "/Depot"); }
    eng::Vec3 DeliverySpot(const std::string& n = "A") const { return Pos("/Iglos/" + n) + eng::Vec3(-4, 0, 0); }

    // One step of the stick towards `target`; true once within `within` (the stick let go).
    bool Steer(eng::Vec3 target, float within = 0.3f) {
        return islandtest::StickTowards(PlayerPosition(), target, within, input.axes);
    }

    // ---- the island as shipped, walked by its walkable grid ----
    bool pressA = false;  // key A is pressed on the next frame, then let go
    std::vector<eng::Vec3> route;
    eng::Vec3 routeTo{1e9f};
    // Starts (or restarts, on the same data folder) the shipped island, with key A under `pressA`.
    void StartIsland() {
        StartFile("scenes/island.json");
        w->onInput = [this] {
            eng::Input::BeginFrame();
            eng::Input::SetAxes(input.axes);
            eng::Input::SetKey("A", pressA);
            pressA = false;
        };
        route.clear();
        routeTo = eng::Vec3(1e9f);
    }
    // Plans `route` along the grid when the target changes; true when it did.
    bool PlanRoute(eng::Vec3 target) {
        if (glm::distance(target, routeTo) <= 0.01f) return false;
        routeTo = target;
        route.clear();
        if (NavMeshManager* nav = NavMeshManager::instance.Get()) route = nav->FindPath(PlayerPosition(), target);
        if (route.empty()) route = {target};
        return true;
    }
    // One frame of walking the grid towards `target`; true once there (the stick let go).
    bool WalkGrid(eng::Vec3 target) {
        PlanRoute(target);
        while (route.size() > 1 && Steer(route.front(), 0.6f)) route.erase(route.begin());
        return Steer(route.front(), 0.3f);
    }
    // Steers straight at `target`, then lets go and waits until the player stands still.
    bool WalkTo(eng::Vec3 target, float within = 0.3f, int limit = 1800) {
        int n = 0;
        for (; n < limit && !Steer(target, within); n++) w->Frame(kDt);
        input.axes = {0, 0};
        FramesUntil([] { return player()->joystick->charSpeedForAnim <= 0; }, 20);
        Frames(2);
        return n < limit;
    }

    // `n` cubes flown into the player's hands, as a mine depot hands them over.
    void GiveCubes(int n) {
        std::vector<eng::Ref<CollectibleIce>> cubes;
        for (int i = 0; i < n; i++) {
            eng::GameObject* go =
                w->Instantiate(*Go("/Templates/Cube"), PlayerPosition() + eng::Vec3(2, 0, 0), eng::Identity());
            go->SetActive(true);
            auto* c = go->GetComponent<CollectibleIce>();
            c->LerpToPlayer();
            cubes.emplace_back(c);
        }
        FramesUntil([&] {
            for (auto& c : cubes)
                if (c && !c->hasArrivedToStacks) return false;
            return true;
        });
    }
    // Every block of the igloo's current level at `share` of its full health.
    void SetHealth(float share, const std::string& n = "A") {
        IceBuilder* b = structure(n);
        for (auto& c : b->buildCubes) c->health = c->_maxHealth * share;
        b->CalculateCurrentHealth();
    }

    int Waiting() const { return static_cast<int>(customers()->waitingCustomers.size()); }
    // Spawns `n` tourists at once and lets them walk to their places in the line.
    std::vector<CustomerController*> SpawnIntoLine(int n, int limit = 1200) {
        std::vector<CustomerController*> out;
        for (int i = 0; i < n; i++) out.push_back(customers()->SpawnCustomer());
        const int want = Waiting() + n;
        FramesUntil([&] { return Waiting() >= want; }, limit);
        return out;
    }
    int Cash() const { return wallet()->money; }
    int NotesOwed() const {
        int n = 0;
        for (Iglo* i : w->FindObjectsOfType<Iglo>())
            if (i->moneyDepotRef) n += i->moneyDepotRef->NoteCount();
        return n;
    }
    // What the player has in hand and in the igloos' depots, in money.
    int Worth() const { return Cash() + MoneyUiMovement::kNoteValue * NotesOwed(); }
};

}  // namespace income
