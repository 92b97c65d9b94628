// A kind of building the island does not have, added the way a new kind is: one class on the shared
// paid building (its price field, its looks per state, its visitors), one record (here the rock's
// record type: the file's lists are fixed, and the save's table of record lists finds a record type's
// list for the registry; the hut's records sit in it by their own ID) and one scene part. Everything else (the purchase, the
// zone, the record made, marked and restored, the melt's notes, the purchase list's word) comes
// from what every paid building shares.
#include <gtest/gtest.h>

#include "engine/Reflect.h"
#include "island/buildings/PaidBuilding.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/BuildingAdderToCustomerManager.h"
#include "island/customers/CustomerManager.h"
#include "island/level/IslandStats.h"
#include "island/money/MoneyDepot.h"
#include "island/save/BuildingRegistry.h"
#include "tests/common/IslandWorld.h"

namespace {

using Record = MainSaveLoad::PenguinRockReferences;

class Hut : public PaidBuilding {
public:
    int hutOpenCost = 0;
    eng::Ref<eng::GameObject> hutMesh;

    const char* Kind() const override { return "hut"; }
    static void Copy(const Hut& h, Record& r) {
        r.remainingCost = h.remainingCost;
        r.spawnedMoneyCount = h.moneyDepotRef->NoteCount();
        r.state = h.currentState;
    }
    template <class F> static void Reflect(F& f) {
        f("ID", &Hut::ID);
        f("hutOpenCost", &Hut::hutOpenCost);
        f("hutMesh", &Hut::hutMesh);
        f("moneyDepotRef", &Hut::moneyDepotRef);
        f("_unlocker", &Hut::_unlocker);
        f("buildingAdder", &Hut::buildingAdder);
    }

protected:
    int Price() const override { return hutOpenCost; }
    void ShowState(E_BuildingStates s) override { hutMesh->SetActive(s != E_BuildingStates::UnBuildable); }
    void QuitVisitors() override {}
    void MarkDirty() override { BuildingRegistry::MarkDirty<Hut, Record>(*this, Copy); }
};

// The registry's part: the kind's records and how one is made and read back.
void InitHuts(const std::vector<Hut*>& huts) {
    BuildingRegistry::InitPaid<Hut, Record>(
        huts,
        [](const Hut& h) { return Record(h.ID, h.remainingCost, 0, h.currentState); },
        [](Hut& h, const Record& r) {
            h.remainingCost = r.remainingCost;
            h.savedMoneyAmountOnMoneyDepot = r.spawnedMoneyCount;
            h.currentState = r.state;
        },
        Hut::Copy);
}

const bool kRegistered = (eng::TypeRegistry::Get().Register<Hut>("TestHut"), true);

// The scene part: the hut, its zone and its depot.
const char* kScene = R"({"objects": [
  {"name": "Customers", "components": [{"type": "CustomerManager", "customerSpawnCountPerBuildingAvailable": [0, 0]}]},
  {"name": "Money", "active": false, "components": [
     {"type": "MeshRenderer", "mesh": "box"}, {"type": "Money", "spacing": 0.5, "additiveHeight": 0.1}]},
  {"name": "Hut", "components": [
     {"type": "TestHut", "ID": "hut-1", "hutOpenCost": 90, "hutMesh": "./Mesh", "moneyDepotRef": "./Depot",
      "_unlocker": "./Zone", "buildingAdder": "."},
     {"type": "BuildingAdderToCustomerManager", "owner": "."}],
   "children": [
     {"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
     {"name": "Zone", "position": [0, 0, -5], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
        {"type": "Unlocker", "targetGO": "/Hut", "unlockerCollider": ".", "buyFillBar": "./Fill"}],
      "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
     {"name": "Depot", "position": [4, 0, 0], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
        {"type": "MoneyDepot", "spawnPoint": "./Pile", "rows": 3, "columns": 2, "moneyToSpawn": "/Money"}],
      "children": [{"name": "Pile"}]}]}
]})";

class FourthKind : public islandtest::IslandWorld {
protected:
    FourthKind() : IslandWorld({"ice-hut-test", 3, false}) {}
    void Start() {
        LoadScene(kScene, "hut-test.json");
        MainSaveLoad::Load();
        InitHuts({hut()});
        w->Frame(1.0f / 60);
    }
    Hut* hut() { return w->Find("/Hut")->GetComponent<Hut>(); }
    const Record* HutRecord(MainSaveLoad& file) { return BuildingRegistry::FindById(file.penguinRockReferences, "hut-1"); }
};

TEST_F(FourthKind, IsBoughtSavedRestoredAndMeltsLikeEveryPaidBuilding) {
    Start();
    EXPECT_EQ(hut()->currentState, E_BuildingStates::UnBuildable);
    EXPECT_FALSE(w->Find("/Hut/Mesh")->activeSelf());
    MainSaveLoad file = islandtest::ReadSaveFile();
    ASSERT_NE(HutRecord(file), nullptr) << "a fresh record for the new kind";
    EXPECT_EQ(HutRecord(file)->remainingCost, 90) << "made from the full price";

    hut()->SpendMoney(30);
    file = islandtest::ReadSaveFile();
    EXPECT_EQ(HutRecord(file)->remainingCost, 60);

    hut()->SpendMoney(60);
    IslandStats::Bought(hut());
    EXPECT_EQ(hut()->currentState, E_BuildingStates::InService);
    EXPECT_TRUE(w->Find("/Hut/Mesh")->activeSelf());
    EXPECT_FALSE(w->Find("/Hut/Zone")->activeSelf()) << "the zone closes with the last payment";
    EXPECT_EQ(CustomerManager::instance->availableBuildings.size(), 1u) << "visitors may come";
    ASSERT_FALSE(IslandStats::Of().purchases().empty());
    EXPECT_EQ(IslandStats::Of().purchases().back().kind, "hut");
    file = islandtest::ReadSaveFile();
    EXPECT_EQ(HutRecord(file)->state, E_BuildingStates::InService);

    hut()->ChangeState(E_BuildingStates::Melted);
    EXPECT_EQ(hut()->moneyDepotRef->NoteCount(), PaidBuilding::kMeltedNotes);
    file = islandtest::ReadSaveFile();
    EXPECT_EQ(HutRecord(file)->spawnedMoneyCount, PaidBuilding::kMeltedNotes) << "the melt's notes are owed";

    Start();
    EXPECT_EQ(hut()->currentState, E_BuildingStates::InService) << "a bought building comes back in service";
    EXPECT_EQ(hut()->moneyDepotRef->NoteCount(), PaidBuilding::kMeltedNotes) << "its notes, paid no second time";
    EXPECT_FALSE(w->Find("/Hut/Zone")->activeSelf());
}

}  // namespace
