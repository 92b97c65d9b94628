// Levels, sub-levels and steps: hand-over, the next-stage button, won and lost steps, the guard that
// lets a step end only once, and the counting example.
#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::Core::GameManager;
using Quarn::Core::LevelManager;
using Quarn::Core::SubLevel;
using Quarn::Example::CounterSubSystem;

namespace {

// Steps are addressed as Step(stage, step), both counted from 1, while the indices kept by the
// level and its stages count from 0.
class LevelFlow : public FlowTest {
public:
    // The sample game with one level of the given shape, started as the main menu's tap would.
    template <class T = ProbeStep>
    void Play(const std::vector<int>& steps) {
        LoadSample([&] {
            auto* gmc = Get<GameManager>("/GameManager");
            // One number for each stage, giving its steps: {2, 1} is a first stage of two steps
            // and a second of one.
            gmc->Levels = {MakeLevel<T>("Level A", steps)};
            gmc->ShowLeaderboard = false;
        });
        gm().LoadCurrentLevel();
        // A fatal assertion leaves only this helper, not the test that called it, and it needs a
        // function that returns void.
        ASSERT_TRUE(GameManager::activeLevel);
    }
    // Valid only after Play, which creates the active level.
    LevelManager& level() { return *GameManager::activeLevel; }
    bool Logged(const std::string& line) const {
        return std::find(ProbeStep::log.begin(), ProbeStep::log.end(), line) != ProbeStep::log.end();
    }
};

}  // namespace

TEST_F(LevelFlow, OneStepWonShowsTheWinScreen) {
    Play({1});
    ProbeStep* step = Step(1, 1);
    ASSERT_TRUE(step && step->IsRunning());
    EXPECT_TRUE(Shown("/UI/InGame"));
    step->EndSubSystem(false);
    // The index has moved past the only stage: 1 equals the length of the list and means that the
    // level is over.
    EXPECT_EQ(level().currentSubLevelIndex(), 1);
    EXPECT_TRUE(Shown("/UI/EndGame/Win"));
    EXPECT_FALSE(Shown("/UI/EndGame/Fail"));
    EXPECT_FALSE(Shown("/UI/NextStage"));
    EXPECT_FALSE(Shown("/UI/InGame")) << "the end screen closes the other panels";
    EXPECT_FALSE(step->enabled()) << "a step that was left is switched off";
}

TEST_F(LevelFlow, FirstOfTwoStagesEndsWithOnlyTheNextStageButton) {
    Play({2, 1});
    Step(1, 1)->EndSubSystem(false);
    EXPECT_TRUE(Step(1, 2)->IsRunning()) << "the next step of the same stage starts at once";
    Step(1, 2)->EndSubSystem(false);
    EXPECT_TRUE(Shown("/UI/NextStage"));
    EXPECT_FALSE(Shown("/UI/EndGame"));
    EXPECT_FALSE(Step(2, 1)->IsRunning()) << "the second stage waits for the button";
    EXPECT_FALSE(Logged("/Level A/Stage 2/Step 1 start"));

    TapButton("/UI/NextStage");
    EXPECT_FALSE(Shown("/UI/NextStage"));
    ASSERT_TRUE(Step(2, 1)->IsRunning()) << "the button starts the stage the level moved on to";
    Step(2, 1)->EndSubSystem(false);
    EXPECT_TRUE(Shown("/UI/EndGame/Win"));
    // The whole log is compared, so order and number both count: a step stops before the next one
    // starts, and no step starts or stops twice.
    EXPECT_EQ(ProbeStep::log, (std::vector<std::string>{
                                  "/Level A/Stage 1/Step 1 start", "/Level A/Stage 1/Step 1 stop",
                                  "/Level A/Stage 1/Step 2 start", "/Level A/Stage 1/Step 2 stop",
                                  "/Level A/Stage 2/Step 1 start", "/Level A/Stage 2/Step 1 stop"}));
}

TEST_F(LevelFlow, LostStepShowsTheFailScreenAndStaysPut) {
    Play({2});
    // A stage advances its index only on a won step. After a loss it must still be 0, with the
    // lost step as the current one and step 2 never started.
    auto* stage = level().Sublevels[0].Get();
    Step(1, 1)->EndSubSystem(true);
    EXPECT_TRUE(Shown("/UI/EndGame/Fail"));
    EXPECT_TRUE(Shown("/UI/EndGame/Retry"));
    EXPECT_FALSE(Shown("/UI/EndGame/Win"));
    EXPECT_FALSE(Step(1, 1)->enabled());
    EXPECT_EQ(stage->subSystemIndex(), 0);
    EXPECT_FALSE(Logged("/Level A/Stage 1/Step 2 start"));
}

// Each misuse of EndSubSystem used to stop a step that was not the caller, or run the sub-level past
// its list. A step now ends once, and only while it runs.
TEST_F(LevelFlow, AStepEndsOnlyOnceAndOnlyWhileRunning) {
    struct Case {
        const char* name;
        // Kept as a function because the steps it misuses exist only after Play has built the
        // level for that case.
        std::function<void(LevelFlow&)> misuse;
        int wantIndex;           // the first stage's SubSystemIndex afterwards
        bool wantEndScreen;
    };
    // In the first case the first end moves the stage to step 2, index 1; a second end that was
    // let through would give 2. In the last case 3 is the length of the list, and another advance
    // would leave it.
    const Case cases[] = {
        {"second end of the same step",
         [](LevelFlow& t) {
             t.Step(1, 1)->EndSubSystem(false);
             t.Step(1, 1)->EndSubSystem(false);
         },
         1, false},
        {"end of a step that has not started", [](LevelFlow& t) { t.Step(1, 3)->EndSubSystem(false); }, 0, false},
        {"win after the step was lost",
         [](LevelFlow& t) {
             t.Step(1, 1)->EndSubSystem(true);
             t.Step(1, 1)->EndSubSystem(false);
         },
         0, true},
        {"the last step ended twice",
         [](LevelFlow& t) {
             t.Step(1, 1)->EndSubSystem(false);
             t.Step(1, 2)->EndSubSystem(false);
             t.Step(1, 3)->EndSubSystem(false);
             t.Step(1, 3)->EndSubSystem(false);
         },
         3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Play({3});
        c.misuse(*this);
        auto* stage = level().Sublevels[0].Get();
        EXPECT_EQ(stage->subSystemIndex(), c.wantIndex);
        EXPECT_EQ(Shown("/UI/EndGame"), c.wantEndScreen);
        EXPECT_LE(level().currentSubLevelIndex(), 1) << "never past the list";
        int running = 0;
        // At most one step may run at a time; none runs once the stage was lost or finished.
        for (int k = 1; k <= 3; k++) running += Step(1, k)->IsRunning() ? 1 : 0;
        EXPECT_LE(running, 1);
    }
}

TEST_F(LevelFlow, OnlyTheLastStepOfTheLastStageIsMarkedLast) {
    // No step is ended here, so the mark has to be in place from the load on. Step 2 of stage 1
    // ends its stage but not the level, and stays unmarked.
    Play({2, 3});
    for (int s = 1; s <= 2; s++)
        for (int k = 1; k <= (s == 1 ? 2 : 3); k++)
            EXPECT_EQ(Step(s, k)->AmILastSubSystem, s == 2 && k == 3) << s << "/" << k;
}

TEST_F(LevelFlow, CounterWinsOnTheFifthClick) {
    Play<CounterSubSystem>({1});
    auto* counter = Step<CounterSubSystem>(1, 1);
    // Each primary click is worth 300: four give 1200, and the fifth gives 1500 and ends the step
    // as won.
    for (int i = 0; i < 4; i++) Click(0);
    EXPECT_EQ(counter->counter, 4);
    EXPECT_EQ(save().IngameScore(), 1200);
    EXPECT_FALSE(Shown("/UI/EndGame"));
    Click(0);
    EXPECT_EQ(save().IngameScore(), 1500);
    EXPECT_EQ(save().MaxScore, 1500) << "the score setter raises the best score";
    EXPECT_TRUE(Shown("/UI/EndGame/Win"));
    Click(0);
    EXPECT_EQ(save().IngameScore(), 1500) << "an ended step counts no more";
}

TEST_F(LevelFlow, CounterSecondaryClickLosesAndWinsNothingInTheSameFrame) {
    Play<CounterSubSystem>({1});
    auto* counter = Step<CounterSubSystem>(1, 1);
    // Four clicks bring the counter one short of winning, so the primary click in the next frame
    // would win if it were counted.
    for (int i = 0; i < 4; i++) Click(0);
    // Both buttons go down within one frame, which two separate clicks would not do; only then
    // does the order of the two checks inside the step matter.
    FrameWith([] {
        eng::Input::SetMouseButton(0, true);
        eng::Input::SetMouseButton(1, true);
    });
    EXPECT_EQ(counter->counter, 4) << "the fail returns before the primary click counts";
    EXPECT_EQ(save().IngameScore(), 1200);
    EXPECT_TRUE(Shown("/UI/EndGame/Fail"));
    EXPECT_FALSE(Shown("/UI/EndGame/Win"));
}

TEST_F(LevelFlow, CounterWaitingForItsTurnIgnoresClicks) {
    Play<CounterSubSystem>({2});
    for (int i = 0; i < 3; i++) Click(0);
    EXPECT_EQ(Step<CounterSubSystem>(1, 1)->counter, 3);
    EXPECT_EQ(Step<CounterSubSystem>(1, 2)->counter, 0);
    // Both counters are in the scene, but only the running one may score: 3 * 300 = 900, where two
    // listening steps would make 1800.
    EXPECT_EQ(save().IngameScore(), 900);
}

TEST_F(LevelFlow, CounterSKeyMovesTheCameraOneUnitBack) {
    Play<CounterSubSystem>({1});
    eng::Transform* cam = GameManager::Cam->transform();
    // Both vectors are copied before the key press, because the comparison needs the pose from
    // before the move.
    const eng::Vec3 before = cam->position(), forward = cam->forward();
    PressKey("S");
    const eng::Vec3 moved = cam->position() - before;
    EXPECT_NEAR(glm::length(moved), 1.0f, 1e-5f);
    // The length alone would accept a step in any direction. A dot product of -1 with the unit
    // forward vector leaves only straight back.
    EXPECT_NEAR(glm::dot(moved, forward), -1.0f, 1e-5f);
}
