// The framework sample as a person plays it: the logo, the main menu, three levels won from the
// input script (with the next-stage button of level 2), and a lost level retried.
#include <fstream>

#include "engine/InputScript.h"
#include "engine/SceneList.h"
#include "engine/Sound.h"
#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::Core::GameManager;

namespace {

// Plays the sample from its logo onwards. Boot loads build index 0, Step runs a frame and then
// carries out the scene change that is pending, and RunTo repeats Step up to a given time.
class SampleGame : public FlowTest {
public:
    std::optional<eng::InputScript> script;
    // The build list of `--scene sample`: the sample's logo, then its game scene.
    void Boot() {
        auto& list = eng::SceneList::Get();
        list.Clear();
        list.Add("sample-logo", "scenes/sample-logo.json");
        list.Add("sample-game", "scenes/sample-game.json");
        // BeginFrame comes first, ahead of the script's input and the queued action. The exchange
        // empties next before calling it, so an action runs once and may queue another.
        world->onInput = [this] {
            eng::Input::BeginFrame();
            if (script) script->Apply(eng::Time::time());
            if (next) std::exchange(next, nullptr)();
        };
        list.LoadNow(*world, 0);
    }
    void Step() {
        Frame();
        eng::SceneList::Get().ApplyPending(*world);
    }
    // Takes a point on the game clock, not a duration. The 1e-9 absorbs rounding in the summed
    // frame times, which could otherwise cost an extra frame.
    void RunTo(double seconds) {
        while (eng::Time::time() + 1e-9 < seconds) Step();
    }
    // The scene list is shared by the whole process, so its entries would carry over into the next
    // test.
    void TearDown() override {
        eng::SceneList::Get().Clear();
        FlowTest::TearDown();
    }
};

}  // namespace

TEST_F(SampleGame, ThreeLevelsWonFromTheInputScript) {
    script = eng::InputScript::Load(ICE_SOURCE_DIR "/tests/framework/sample-game.input");
    auto& sounds = eng::Sound::UseRecorder();
    Boot();
    RunTo(5.5);
    ASSERT_EQ(eng::SceneList::Get().activeScene().name, "sample-game");
    EXPECT_TRUE(Shown("/UI/MainMenu"));
    RunTo(8.2);
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level 1");
    EXPECT_EQ(GameManager::Cam->transform()->position(), world->Find("/Level 1/View")->transform()->position())
        << "the opening shot has landed";
    RunTo(8.5);
    EXPECT_TRUE(Shown("/UI/EndGame/Win"));
    EXPECT_TRUE(Shown("/UI/EndGame/Leaderboard"));
    EXPECT_TRUE(ui().leaderboardController->IsAnimating());
    RunTo(12.3);
    EXPECT_EQ(Get<eng::Text>("/UI/InGame/LevelNumber")->text, "LEVEL 2");
    EXPECT_TRUE(Shown("/UI/NextStage"));
    RunTo(14.5);
    EXPECT_TRUE(Shown("/UI/EndGame/Win")) << "level 2's second stage counted to five";
    RunTo(21.6);
    EXPECT_TRUE(script->quitRequested());
    EXPECT_EQ(save().LevelIndex, 3);
    EXPECT_EQ(sounds.Count("level_won"), 3u) << "the fanfare once per win screen";
    // Levels 1 and 3 have one counting step and level 2 has two, so 4 steps x 5 clicks x 300 =
    // 6000.
    EXPECT_EQ(save().TotalScore, 6000) << "five clicks of 300 per counting step, level 2 has two";
    EXPECT_EQ(Get<eng::Text>("/UI/InGame/LevelNumber")->text, "LEVEL 4");
    ASSERT_TRUE(GameManager::activeLevel);
    // The label goes on counting past the fixed list, while the level loaded is picked by
    // RandomLevelIndex, which is zero-based: 0 gives Level 1.
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name,
              "Level " + std::to_string(save().RandomLevelIndex + 1)) << "the random pool is the fixed list";
}

TEST_F(SampleGame, ALostLevelIsRetried) {
    auto& sounds = eng::Sound::UseRecorder();
    Boot();
    RunTo(5.5);
    Click(0);  // tap to start
    RunTo(7.5);
    Click(0);
    Click(0);
    Click(1);
    EXPECT_TRUE(Shown("/UI/EndGame/Fail"));
    EXPECT_EQ(sounds.Count("level_won"), 0u);
    // Two counted clicks at 300 each; neither the tap to start nor the losing click scores.
    EXPECT_EQ(save().IngameScore(), 600);
    Seconds(1.5);
    EXPECT_FALSE(Shown("/UI/EndGame/NextLevel"));
    TapButton("/UI/EndGame/Retry");
    EXPECT_TRUE(Shown("/UI/InGame"));
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level 1");
    EXPECT_EQ(save().LevelIndex, 0);
}
