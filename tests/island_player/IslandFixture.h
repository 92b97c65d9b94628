// A small island built from a scene text: the player with hand, stack point, vehicle and animator,
// the wallet label, one unlock zone in front of a stand-in mine, and reveal links behind it.
// Input is scripted per frame, as the platform writes it; the save goes to a fresh data folder.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "island/buildings/IUnlocker.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/Unlocker.h"
#include "island/money/MoneyManager.h"
#include "island/player/PlayerAnimationEventController.h"
#include "island/player/PlayerController.h"
#include "island/player/StackManager.h"
#include "island/save/BuildingRegistry.h"
#include "island/save/MainSaveLoad.h"
#include "tests/common/IslandWorld.h"
#include "tests/common/PlayerRig.h"
#include "tests/save/SaveFixture.h"

namespace iptest {

constexpr float kDt = 1.0f / 60;

// A purchasable thing as the mines and buildings implement it: a payment notes the remaining amount
// in its save record and marks it for the frame's write; the last one closes the zone and opens the
// reveal link.
class FakeThing : public eng::Component, public IUnlocker {
public:
    std::string ID;
    int price = 0;
    int remainingCost = 0;
    eng::Ref<Unlocker> zone;
    eng::Ref<ObjectOpener> opener;

    std::vector<int> payments;
    std::vector<int64_t> paymentFrames;
    int bought = 0;

    int GetCurrentMoneyAmount() override { return remainingCost; }
    int GetPrice() override { return price; }
    void SpendMoney(int amount) override {
        payments.push_back(amount);
        paymentFrames.push_back(eng::Time::frameCount());
        remainingCost -= amount;
        Store();
        if (remainingCost > 0) return;
        if (zone) zone->CloseUnlocker(false);
        if (opener) opener->CheckOpener(remainingCost);
    }
    void OnBuy() override { bought++; }

    // Start-up, as a registry calls it after restoring the record.
    void Initialize() {
        if (auto* r = Record()) remainingCost = r->remainingCost;
        if (remainingCost <= 0 && zone) zone->CloseUnlocker(true);
        if (opener) opener->CheckOpener(remainingCost);
        if (zone) zone->UpdateBuyFillBar();
    }
    MainSaveLoad::IceMineReferences* Record() {
        if (!MainSaveLoad::instance) return nullptr;
        return BuildingRegistry::FindById(MainSaveLoad::instance->iceMineReferences, ID);
    }
    void Store() {
        if (auto* r = Record()) r->remainingCost = remainingCost;
        FrameSave::Mark();
    }

    template <class F> static void Reflect(F& f) {
        f("ID", &FakeThing::ID);
        f("price", &FakeThing::price);
        f("remainingCost", &FakeThing::remainingCost);
        f("zone", &FakeThing::zone);
        f("opener", &FakeThing::opener);
    }
};

// Speed and storage counters, the joystick, the player, the wallet's canvas, a mine for 1000 in
// front of the player with its zone at z = 3, and reveal links: the mine's own ("/Next") lists
// "/Next2"; "/Next2" lists "/Far", which only a purchase of its own would show.
inline const std::string kScene = R"({"objects": [
  {"name": "Speed", "components": [{"type": "CounterScriptableObject", "_levelIndex": 1, "maxValue": 10}]},
  {"name": "Storage", "components": [{"type": "CounterScriptableObject", "_levelIndex": 1, "maxValue": 10}]},
  {"name": "Joystick", "components": [{"type": "Joystick", "radius": 80}]},
  {"name": "Dust", "active": false, "components": [{"type": "ParticleEmitter", "destroyOnEnd": true}]},
  {"name": "Poof", "active": false, "components": [{"type": "ParticleEmitter", "destroyOnEnd": true}]},
  {"name": "Cube", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box", "color": "#FFFFFF"},
     {"type": "CollectibleIce", "poofParticle": "/Poof", "_renderer": "."}]},
  )" + islandtest::PlayerObject({.radius = 0.5f, .maxSpeed = 5, .maxAmount = 6}) + R"(,
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
     {"name": "Money", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [120, -60],
         "sizeDelta": [160, 60]},
        {"type": "Text", "text": "0"}, {"type": "UI_Money", "moneyText": "."}, {"type": "MoneyManager", "ui_Money": "."}],
      "children": [{"name": "Coin", "position": [-90, 0, 0], "components": [
        {"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Text", "text": "<sprite index=0>"}]}]},
     {"name": "Max", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": "MAX"}]},
     {"name": "VehicleButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "/Player", "component": "PlayerController", "method": "SwitchVehicle"}]}]},
     {"name": "Note", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [40, 24]},
        {"type": "Image", "color": "#4CAF50"}, {"type": "MoneyUiMovement", "width": 80}]}]},
  {"name": "Mine", "position": [0, 0, 7], "components": [
     {"type": "TestFakeThing", "ID": "mine-1", "price": 1000, "remainingCost": 1000, "zone": "./Zone", "opener": "/Next"},
     {"type": "BoxCollider", "size": [2, 1, 2]}],
   "children": [
     {"name": "Hidden", "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box"},
        {"type": "BoxCollider", "size": [2, 2, 2]}]}]},
     {"name": "Zone", "position": [0, 0, -4], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
        {"type": "Unlocker", "targetGO": "/Mine", "unlockerCollider": ".", "unlockerBuyRoot": "./Marker",
         "unlockerText": "./Marker/Board/Price", "hidingObjRoot": "/Mine/Hidden", "buyFillBar": "./Marker/Board/Fill",
         "scaleRoot": "./Marker/Board"}],
      "children": [{"name": "Marker", "children": [{"name": "Board",
        "components": [{"type": "Canvas", "renderMode": "worldSpace"}, {"type": "RectTransform", "sizeDelta": [200, 200]}],
        "children": [
          {"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [180, 180]},
             {"type": "Image", "fillMethod": "radial360", "fillAmount": 0}]},
          {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "0"}]},
          {"name": "Coin", "position": [0, -40, 0], "components": [{"type": "RectTransform"},
             {"type": "Text", "text": "<sprite index=0>"}]}]}]}]}]},
  {"name": "Next", "components": [{"type": "ObjectOpener", "_objectOpener": ["/Next2"]}]},
  {"name": "Next2", "active": false, "components": [{"type": "ObjectOpener", "_objectOpener": ["/Far"]}]},
  {"name": "Far", "active": false, "components": [{"type": "ObjectOpener"}]}
]})";

using islandtest::ReadSaveFile;

class Island : public islandtest::IslandWorld {
protected:
    islandtest::PlayerInput input;

    Island() : IslandWorld({"ice-save-test", 7}) {}
    std::unique_ptr<eng::World>& world = w;  // the name the tests here use

    void SetUp() override {
        IslandWorld::SetUp();
        eng::Sound::SetMuted(false);
    }

    // Loads the island and runs its start-up as the level does: the save, the player's counters,
    // the wallet, the buildings. `edit` may change the record before anything reads it.
    void Start(const std::function<void(MainSaveLoad&)>& edit = {}) {
        world.reset();
        MainSaveLoad::instance.reset();
        world = std::make_unique<eng::World>();
        world->onInput = [this] {
            eng::Input::BeginFrame();
            eng::Input::SetAxes(input.axes);
            eng::Input::SetMousePosition(input.pointerAt);
            eng::Input::SetMouseButton(0, input.pointer);
            for (const char* k : {"A"})
                eng::Input::SetKey(k, std::find(input.keys.begin(), input.keys.end(), k) != input.keys.end());
        };
        eng::SceneLoader::LoadText(*world, kScene, "island-player-test.json");
        MainSaveLoad::Load();
        auto& rec = *MainSaveLoad::instance;
        if (!rec.iceMineReferences) rec.iceMineReferences.emplace();
        if (!BuildingRegistry::FindById(rec.iceMineReferences, "mine-1")) {
            rec.iceMineReferences->Add(MainSaveLoad::IceMineReferences("mine-1", thing()->price, 0, 1, 0, 1, 0));
            MainSaveLoad::Save();
        }
        if (edit) {
            edit(rec);
            MainSaveLoad::Save();
        }
        player()->pTrigger->Init();
        wallet()->Init();
        thing()->Initialize();
    }

    void Frames(int n) {
        for (int i = 0; i < n; i++) world->Frame(kDt);
    }
    int FramesUntil(const std::function<bool()>& done, int limit = 600) {
        return islandtest::RunUntil(*world, kDt, done, limit);
    }
    void Release() {
        input.axes = {0, 0};
        input.pointer = false;
    }
    // Walks forward until the unlock zone has the player, a few steps further, then stands still.
    void WalkIntoZone() {
        input.axes = {0, 1};
        FramesUntil([&] { return zone()->enabledMoneyDecrease; });
        Frames(10);
        Release();
    }
    void WalkOutOfZone() {
        input.axes = {0, -1};
        FramesUntil([&] { return !zone()->enabledMoneyDecrease; });
        Frames(5);
        Release();
        Frames(2);
    }

    PlayerController* player() const { return PlayerController::instance.Get(); }
    JoystickHandler* handler() const { return player()->joystick.Get(); }
    PlayerTrigger* body() const { return player()->pTrigger.Get(); }
    eng::Animator* animator() const { return player()->playerAnimController->animator.Get(); }
    StackManager* stack() const { return StackManager::instance.Get(); }
    MoneyManager* wallet() const { return MoneyManager::instance.Get(); }
    FakeThing* thing() const { return Go("/Mine")->GetComponent<FakeThing>(); }
    Unlocker* zone() const { return world->Find("/Mine/Zone")->GetComponent<Unlocker>(); }
    CounterScriptableObject* counter(const char* path) const {
        return Go(path)->GetComponent<CounterScriptableObject>();
    }
    std::string Label(const char* path) const { return Go(path)->GetComponent<eng::Text>()->text; }

    // A fresh cube, as a mine would make it, at `at`.
    CollectibleIce* MakeCube(eng::Vec3 at) {
        eng::GameObject* go = world->Instantiate(*Go("/Cube"), at, eng::Identity());
        go->SetActive(true);
        return go->GetComponent<CollectibleIce>();
    }
    size_t Soft() const { return Presets(eng::HapticPreset::SoftImpact); }
};

}  // namespace iptest
