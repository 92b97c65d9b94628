// The real island scene from a fresh data folder: its two penguin rocks and two ice docks are
// registered and saved at start-up, wait hidden behind the last igloo, open one after another, and
// each costs more than everything before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "engine/UI.h"
#include "island/buildings/IceDock.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/ObjectOpener.h"
#include "island/buildings/PenguinRock.h"
#include "island/buildings/Unlocker.h"
#include "island/customers/NavMeshManager.h"
#include "island/production/IceMine.h"
#include "island/save/IceMineManager.h"
#include "island/level/IceIslandLevelManager.h"
#include "island/save/MainSaveLoad.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60;

class IslandRocksDocks : public ::testing::Test {
protected:
    std::unique_ptr<eng::World> w;
    fs::path dir;

    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ice-island-rocks-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        eng::SetAssetsRoot(fs::path(ICE_SOURCE_DIR) / "assets");
        eng::DataFolder::SetOverride(dir);
        eng::Input::Reset();
        eng::Input::SetScreenSize({540, 960});
        eng::Random::InitState(1);
        eng::Haptics::UseRecorder();
        eng::Sound::UseRecorder();
        MainSaveLoad::instance.reset();
        w = std::make_unique<eng::World>();
        eng::SceneLoader::LoadFile(*w, "scenes/island.json");
        w->Frame(kDt);
    }
    void TearDown() override {
        w.reset();
        eng::SaveWriter::Default().Flush();
        MainSaveLoad::instance.reset();
        eng::Input::Reset();
        eng::DataFolder::SetOverride({});
        fs::remove_all(dir);
    }
    template <class T> std::vector<T*> All() const {
        return w->FindObjectsOfType<T>(true);
    }
    static MainSaveLoad ReadSaveFile() {
        eng::SaveWriter::Default().Flush();
        std::ifstream in(MainSaveLoad::FilePath(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return MainSaveLoad::Decode(bytes);
    }
};

// Two of each on the first island, one of each on the second.
TEST_F(IslandRocksDocks, EveryRockAndDockOfBothIslandsIsRegisteredAndSavedAtStartUp) {
    std::vector<PenguinRock*> rocks = All<PenguinRock>();
    std::vector<IceDock*> docks = All<IceDock>();
    ASSERT_EQ(rocks.size(), 3u);
    ASSERT_EQ(docks.size(), 3u);

    auto* level = IceIslandLevelManager::instance.Get();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->penguinRockM);
    ASSERT_TRUE(level->iceDockM);
    EXPECT_EQ(level->penguinRockM->penguinRocks.size(), 3u);
    EXPECT_EQ(level->iceDockM->iceDocks.size(), 3u);

    MainSaveLoad s = ReadSaveFile();
    ASSERT_TRUE(s.penguinRockReferences.has_value());
    ASSERT_TRUE(s.iceDockReferences.has_value());
    for (PenguinRock* r : rocks) {
        auto it = std::find_if(s.penguinRockReferences->begin(), s.penguinRockReferences->end(),
                               [&](const auto& rec) { return rec.ID == r->ID; });
        ASSERT_NE(it, s.penguinRockReferences->end()) << r->ID;
        EXPECT_EQ(it->remainingCost, r->penguinRockOpenCost);
        EXPECT_EQ(it->state, E_BuildingStates::UnBuildable);
        EXPECT_TRUE(r->buildingAdder) << r->ID << " serves the tourists once built";
    }
    for (IceDock* d : docks) {
        auto it = std::find_if(s.iceDockReferences->begin(), s.iceDockReferences->end(),
                               [&](const auto& rec) { return rec.ID == d->ID; });
        ASSERT_NE(it, s.iceDockReferences->end()) << d->ID;
        EXPECT_EQ(it->remainingCost, d->IceDockOpenCost);
        EXPECT_EQ(it->state, E_IceDockStates::UnBuildable);
        EXPECT_TRUE(d->buildingAdder) << d->ID << " serves the tourists once built";
    }
}

// Last igloo -> rock 1 -> dock 1 -> rock 2 -> dock 2: each zone hidden at a fresh start, each
// purchase showing only the next zone, each price above every one before it.
TEST_F(IslandRocksDocks, HiddenAfterTheLastIglooAndOpeningOneAfterAnother) {
    std::vector<Iglo*> iglos;
    for (auto* i : All<Iglo>())
        if (i->transform()->parent() == w->Find("/Iglos")->transform()) iglos.push_back(i);  // the first island's
    ASSERT_FALSE(iglos.empty());
    int dearest = 0;
    for (Iglo* i : iglos) dearest = std::max(dearest, i->igloOpenCost);
    Iglo* last = *std::max_element(iglos.begin(), iglos.end(),
                                   [](Iglo* a, Iglo* b) { return a->igloOpenCost < b->igloOpenCost; });
    ASSERT_TRUE(last->thisObjectOpener) << "the last igloo opens the way on";

    struct Step {
        eng::Component* building;
        Unlocker* zone;
        ObjectOpener* next;
        int cost;
    };
    auto rock = [&](const std::string& p) {
        auto* r = w->Find(p)->GetComponent<PenguinRock>();
        return Step{r, r->_unlocker.Get(), r->thisObjectOpener.Get(), r->penguinRockOpenCost};
    };
    auto dock = [&](const std::string& p) {
        auto* d = w->Find(p)->GetComponent<IceDock>();
        return Step{d, d->_unlocker.Get(), d->thisObjectOpener.Get(), d->IceDockOpenCost};
    };
    std::vector<Step> chain = {rock("/RocksDocks/Rocks/Rock1"), dock("/RocksDocks/Docks/Dock1"),
                               rock("/RocksDocks/Rocks/Rock2"), dock("/RocksDocks/Docks/Dock2")};

    ObjectOpener* link = last->thisObjectOpener.Get();
    int previous = dearest;
    for (size_t k = 0; k < chain.size(); k++) {
        SCOPED_TRACE(chain[k].building->gameObject()->name);
        ASSERT_NE(chain[k].zone, nullptr);
        EXPECT_EQ(link, chain[k].zone->GetComponent<ObjectOpener>()) << "opened by the one before";
        EXPECT_GT(chain[k].cost, previous);
        previous = chain[k].cost;
        for (size_t j = k; j < chain.size(); j++)
            EXPECT_FALSE(chain[j].zone->gameObject()->activeInHierarchy()) << "not buyable yet";

        link->CheckOpener(0);  // the one before is paid off
        w->Frame(kDt);
        EXPECT_TRUE(chain[k].zone->gameObject()->activeInHierarchy());
        for (size_t j = k + 1; j < chain.size(); j++) EXPECT_FALSE(chain[j].zone->gameObject()->activeInHierarchy());
        link = chain[k].next;
        if (k + 1 < chain.size()) {
            ASSERT_NE(link, nullptr);
        }
    }
}

// After the first island's last dock the bridge's zone shows at the head of the bridge; until it is
// paid its gate closes the gap in the shore, and paying it buys the second island's first mine,
// shows the land and its next zones, and opens the way across for walkers.
TEST_F(IslandRocksDocks, TheSecondIslandOpensAcrossTheBridgeAfterTheLastDock) {
    auto* dock2 = w->Find("/RocksDocks/Docks/Dock2")->GetComponent<IceDock>();
    eng::GameObject* crossing = w->Find("/Island2/Crossing");
    eng::GameObject* land = w->Find("/Island2/Land");
    ASSERT_TRUE(crossing && land);
    ASSERT_EQ(dock2->thisObjectOpener.Get(), crossing->GetComponent<ObjectOpener>());
    EXPECT_FALSE(crossing->activeInHierarchy());
    EXPECT_FALSE(land->activeInHierarchy());

    auto* mine4 = w->Find("/Island2/Land/Mine4")->GetComponent<IceMine>();
    Unlocker* zone = mine4->_unlocker.Get();
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->gameObject(), w->Find("/Island2/Crossing/Zone"));
    // Dearer than anything on the first island.
    int dearest = 0;
    for (auto* m : All<IceMine>())
        if (m->transform()->parent() != land->transform()) dearest = std::max(dearest, m->cost);
    for (auto* d : All<IceDock>())
        if (d->ID != "dock-3") dearest = std::max(dearest, d->IceDockOpenCost);
    EXPECT_GT(mine4->cost, dearest);

    // The sign for what comes next is up while the crossing is on sale (the first island's last
    // mine bought too), and gone once the crossing is bought.
    auto moreToCome = [&] {
        for (eng::Text* t : All<eng::Text>())
            if (t->text == "MORE TO COME" && t->gameObject()->activeInHierarchy()) return true;
        return false;
    };
    w->Find("/Reveal4")->GetComponent<ObjectOpener>()->CheckOpener(0);
    dock2->thisObjectOpener->CheckOpener(0);
    w->Frame(kDt);
    ASSERT_TRUE(zone->gameObject()->activeInHierarchy());
    EXPECT_TRUE(moreToCome());
    NavMeshManager* nav = NavMeshManager::instance.Get();
    ASSERT_TRUE(nav);
    const eng::Vec3 shore{0, 0, 30}, across{0, 0, 58};
    EXPECT_TRUE(nav->FindPath(shore, across).empty()) << "the gate closes the bridge";

    mine4->SpendMoney(mine4->remainingCost);
    w->Frame(kDt);
    EXPECT_EQ(mine4->currentState, E_IceMineStates::working);
    EXPECT_TRUE(land->activeInHierarchy());
    EXPECT_FALSE(zone->gameObject()->activeInHierarchy());
    EXPECT_FALSE(moreToCome()) << "the sign still promises what the player has bought";
    EXPECT_TRUE(w->Find("/Iglos/Island2Iglos/Iglo4/Zone")->activeInHierarchy());
    EXPECT_TRUE(w->Find("/Island2/Land/Mine5/Zone")->activeInHierarchy());
    EXPECT_FALSE(w->Find("/Iglos/Island2Iglos/Iglo5/Zone")->activeInHierarchy());
    EXPECT_FALSE(nav->FindPath(shore, across).empty()) << "the walkable ground knows the bridge is open";

    // Kept in the same save record (the wallet's next write carries it), found by its ID.
    ASSERT_TRUE(MainSaveLoad::instance && MainSaveLoad::instance->iceMineReferences.has_value());
    auto& mines = *MainSaveLoad::instance->iceMineReferences;
    auto it = std::find_if(mines.begin(), mines.end(), [](const auto& r) { return r.ID == "mine-4"; });
    ASSERT_NE(it, mines.end());
    EXPECT_EQ(it->remainingCost, 0);
}

}  // namespace
