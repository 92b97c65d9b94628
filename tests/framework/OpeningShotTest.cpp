// The opening of a level placed in the scene, as the island uses it: one stage whose camera shot
// flies from the overview to the play pose behind a slide, then a step that never ends and only
// switches the play on. Also a level reloaded from inside a frame's update pass.
#include "framework/HoldSubSystem.h"
#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::Core::GameManager;
using Quarn::Core::LevelManager;

namespace {

constexpr const char* kOpening = R"({"objects": [
  {"name": "Player", "position": [4, 0, 2],
   "children": [{"name": "Camera Pose", "position": [0, 9, -8], "rotation": [45, 0, 0]}]},
  {"name": "Follow", "active": false},
  {"name": "Island Level", "components": [{"type": "LevelManager", "Sublevels": ["./Opening"]}],
   "children": [
     {"name": "Opening", "components": [{"type": "SubLevel", "SubSystems": ["./Overview Flight", "./Play"]}],
      "children": [
        {"name": "Overview Flight",
         "components": [{"type": "CameraMotionSubSystem", "moveTargetTransform": "/Player/Camera Pose",
                         "targetAnimationType": 2, "TargetMoveType": 2, "CamMoveSpeed": 1, "StartDelay": 0.5}]},
        {"name": "Play",
         "components": [{"type": "HoldSubSystem", "OnStart": [{"target": "/Follow", "method": "SetActive", "arg": true}]}]}
      ]}
   ]}
]})";

}  // namespace

TEST_F(FlowTest, OpeningShotFliesToThePlayPoseThenPlayGoesOn) {
    LoadSample([&] { eng::SceneLoader::LoadText(*world, kOpening, "opening.json"); });
    ASSERT_EQ(LevelManager::instance->gameObject()->name, "Island Level");
    const eng::Vec3 overview = GameManager::Cam->transform()->position();
    Seconds(0.4);
    EXPECT_EQ(GameManager::Cam->transform()->position(), overview) << "the overview holds for the start delay";
    EXPECT_FALSE(Shown("/Follow"));
    Seconds(1.3);
    EXPECT_EQ(TriggerNames(), (std::vector<std::string>{"SlideIN", "SlideOUT"}));
    EXPECT_EQ(GameManager::Cam->transform()->position(), world->Find("/Player/Camera Pose")->transform()->position());
    EXPECT_TRUE(Shown("/Follow")) << "the never-ending step switched the play on";
    auto* play = Get<Quarn::GenericSystems::HoldSubSystem>("/Island Level/Opening/Play");
    Seconds(30);
    EXPECT_TRUE(play->IsRunning());
    EXPECT_FALSE(Shown("/UI/EndGame")) << "the island level never ends";
}

namespace {
// Retries the level from inside the update pass, as a tap handled in an Update would.
struct RetryFromUpdate : eng::Component {
    bool armed = false;
    void Update() override {
        if (!armed) return;
        armed = false;
        GameManager::instance->LoadCurrentLevel();
    }
};
}  // namespace

TEST_F(FlowTest, ReloadingTheLevelInsideTheUpdatePassIsSafe) {
    LoadSample();
    gm().LoadCurrentLevel();
    eng::Ref<LevelManager> first = GameManager::activeLevel;
    auto* retry = world->CreateGameObject("Retry")->AddComponent<RetryFromUpdate>();
    Frames(2);  // the old level's steps are in the update list now
    retry->armed = true;
    Frame();
    EXPECT_FALSE(first);
    EXPECT_EQ(world->FindObjectsOfType<LevelManager>().size(), 1u);
    ASSERT_TRUE(GameManager::activeLevel);
    EXPECT_TRUE(GameManager::activeLevel->Sublevels[0]->CurrentSubSystem()->IsRunning());
    Seconds(2);
    EXPECT_EQ(GameManager::Cam->transform()->position(), world->Find("/Level 1/View")->transform()->position());
}
