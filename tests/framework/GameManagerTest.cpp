// The game manager: the level the score file chooses, advancing and retrying, banking the level's
// money, and the timing of the camera and screen transitions.
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::Core::GameManager;
using Quarn::Core::LevelManager;
using Quarn::Core::ScreenTransitionAnim;

namespace {

// Drives the sample game's GameManager through level choice, advancing, retrying, banking and
// camera or screen transitions. The level tests compare the active level, the label on screen, the
// save record in memory and the record on disk. The transition tests count end events, read the
// overlay triggers collected by FlowTest and sample the camera at the end of each frame. A score
// file has to be written before LoadSample, which reads it, while event handlers are added after
// it, once the manager exists.
std::string ActiveName() {
    auto* l = GameManager::activeLevel.Get();
    return l ? l->gameObject()->name : std::string("(none)");
}

// Flushes the writer first, so that a save still waiting there is in the file before it is read. A
// file that cannot be opened gives an empty vector.
std::vector<uint8_t> ScoreFileBytes() {
    eng::SaveWriter::Default().Flush();
    std::ifstream in(SaveLoadSystem::FilePath(), std::ios::binary);
    // The stream buffer iterator takes every byte as it is; istream_iterator would drop those that
    // look like white space.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Decodes what is on disk and not the live record, so a change that was never saved shows up as a
// difference.
SaveLoadSystem ReadScoreFile() { return SaveLoadSystem::Decode(ScoreFileBytes()); }

class GameManagerTest : public FlowTest {
public:
    std::string Label() { return Get<eng::Text>("/UI/InGame/LevelNumber")->text; }
    // Looked up on each call, because a test that repeats SetUp gets a new camera and a kept
    // pointer would dangle.
    eng::Transform* Cam() { return GameManager::Cam->transform(); }
};

}  // namespace

TEST_F(GameManagerTest, StartUpCreatesTheScoreFileAndInitialisesOnlyAPlacedLevel) {
    LoadSample([&] {
        // An island-style level placed in the scene, not in any list.
        eng::GameObject* placed = world->CreateGameObject("Island");
        // Built by hand since MakeLevel puts its levels under an inactive parent; this one sits at
        // the scene root and is active.
        auto* lm = placed->AddComponent<LevelManager>();
        eng::GameObject* stage = world->CreateGameObject("Stage 1", placed->transform());
        auto* sub = stage->AddComponent<Quarn::Core::SubLevel>();
        lm->Sublevels.emplace_back(sub);
        sub->SubSystems.emplace_back(world->CreateGameObject("Step 1", stage->transform())->AddComponent<ProbeStep>());
    });
    // No load call was made, so this start comes from the scene start alone.
    EXPECT_EQ(ProbeStep::log, std::vector<std::string>{"/Island/Stage 1/Step 1 start"});
    EXPECT_EQ(LevelManager::instance->gameObject()->name, "Island");
    EXPECT_FALSE(GameManager::activeLevel) << "nothing is copied from the lists at scene start";
    // The templates in the manager's lists are hidden and do not count, which leaves the placed
    // level.
    EXPECT_EQ(world->FindObjectsOfType<LevelManager>().size(), 1u);
    EXPECT_EQ(eng::Application::targetFrameRate, 60);
    EXPECT_EQ(GameManager::Cam.Get(), Get<eng::Camera>("/Main Camera"));
    EXPECT_EQ(ReadScoreFile(), SaveLoadSystem{}) << "a first run writes the fresh record at once";
}

// Which template LoadLevel copies for the score file's indices, with three fixed levels and an
// empty random pool (which then is the fixed list).
TEST_F(GameManagerTest, LevelChoiceFollowsTheScoreFile) {
    struct Case {
        // Both are 0-based. The random index matters only from level index 3 on: {1, 2} still
        // gives Level 2, while {3, 2} gives Level 3. The label counts on regardless, so index 8
        // reads LEVEL 9.
        int levelIndex, randomIndex;
        const char* level;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, "Level 1", "LEVEL 1"}, {1, 2, "Level 2", "LEVEL 2"}, {2, 0, "Level 3", "LEVEL 3"},
        {3, 0, "Level 1", "LEVEL 4"}, {3, 2, "Level 3", "LEVEL 4"}, {8, 1, "Level 2", "LEVEL 9"},
        // Out of range (a pool shortened since the file was written): clamped into it.
        {3, 7, "Level 3", "LEVEL 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levelIndex) + "/" + std::to_string(c.randomIndex));
        // The data folder is new for each case, so the score file has to be written after SetUp.
        TearDown();
        SetUp();
        WriteScoreFile(c.levelIndex, c.randomIndex);
        // Taken before the sample loads, so the comparison at the end covers start-up as well as
        // the level choice.
        const auto before = ScoreFileBytes();
        LoadSample();
        ASSERT_EQ(gm().RandomLevels.size(), 3u);
        // Same entries in the same order, which is why random index 2 stands for Level 3 in the
        // cases.
        for (size_t i = 0; i < 3; i++) EXPECT_EQ(gm().RandomLevels[i], gm().Levels[i]);
        gm().LoadLevel();
        EXPECT_EQ(ActiveName(), c.level);
        EXPECT_EQ(Label(), c.label);
        EXPECT_TRUE(Shown("/UI/InGame"));
        EXPECT_EQ(ScoreFileBytes(), before) << "choosing a level writes nothing";
    }
}

TEST_F(GameManagerTest, EveryAdvancePastTheFixedListDrawsAgain) {
    // A random index of 2 beside level index 0 gives the first advance a value to leave alone.
    WriteScoreFile(0, 2);
    LoadSample();
    gm().LoadNextLevel();
    EXPECT_EQ(save().RandomLevelIndex, 2) << "inside the fixed list nothing is drawn";
    EXPECT_EQ(ActiveName(), "Level 2");
    gm().LoadNextLevel();
    EXPECT_EQ(ActiveName(), "Level 3");
    std::set<int> drawn;
    // level is the number on the label. Level 3 is the last fixed one, so each of these twelve
    // advances has to draw.
    for (int level = 4; level <= 15; level++) {
        gm().LoadNextLevel();
        const int r = save().RandomLevelIndex;
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        drawn.insert(r);
        // The index is 0-based and the names are 1-based: a draw of 0 loads Level 1.
        EXPECT_EQ(ActiveName(), "Level " + std::to_string(r + 1));
        EXPECT_EQ(Label(), "LEVEL " + std::to_string(level));
        EXPECT_EQ(ReadScoreFile().RandomLevelIndex, r) << "each advance is saved";
    }
    // Twelve fair draws from three levels would all agree about once in 177,000 runs.
    EXPECT_GT(drawn.size(), 1u) << "the draw is random, not stuck";
}

TEST_F(GameManagerTest, RetryKeepsTheRandomLevel) {
    // Level index 5 is past the three fixed levels, so random index 1 picks Level 2 while the
    // label reads 6.
    WriteScoreFile(5, 1);
    LoadSample();
    // The first pass loads the level and the second retries it while it is running.
    for (int i = 0; i < 2; i++) {
        gm().LoadCurrentLevel();
        EXPECT_EQ(ActiveName(), "Level 2");
        EXPECT_EQ(save().RandomLevelIndex, 1);
        EXPECT_EQ(save().LevelIndex, 5);
        EXPECT_EQ(Label(), "LEVEL 6");
        EXPECT_TRUE(Shown("/UI/InGame"));
        EXPECT_FALSE(Shown("/UI/MainMenu"));
    }
}

TEST_F(GameManagerTest, AdvancingBanksTheLevelsMoneyAndScore) {
    // Level 0, 40 earned in the level, 100 already banked and a total score of 2000.
    WriteScoreFile(0, 0, 40, 100, 2000);
    LoadSample();
    save().IngameScore(700);
    gm().LoadNextLevel();
    EXPECT_EQ(save().CurrentPlayerMoney(), 0);
    // 100 banked plus 40 from the level; the score below adds up in the same way, 2000 + 700.
    EXPECT_EQ(save().PlayerMoney(), 140);
    // No frame has run since the advance, so the call itself has to bring the counter text up to
    // date.
    EXPECT_EQ(Get<eng::Text>("/UI/InGame/Money/CoinText")->text, "140<sprite index=0>");
    EXPECT_EQ(save().TotalScore, 2700);
    EXPECT_EQ(save().IngameScore(), 0);
    const SaveLoadSystem onDisk = ReadScoreFile();
    EXPECT_EQ(onDisk.LevelIndex, 1);
    EXPECT_EQ(onDisk.PlayerMoney(), 140);
    EXPECT_EQ(onDisk.CurrentPlayerMoney(), 0);
    EXPECT_EQ(onDisk.TotalScore, 2700);
}

TEST_F(GameManagerTest, LoadLevelRemovesTheOldLevelAtOnce) {
    LoadSample();
    gm().LoadCurrentLevel();
    // A Ref turns false when its object is destroyed, so it can be asked after the reload, where a
    // raw pointer would dangle.
    eng::Ref<LevelManager> first = GameManager::activeLevel;
    gm().LoadCurrentLevel();
    EXPECT_FALSE(first) << "gone before the frame ends";
    EXPECT_EQ(world->FindObjectsOfType<LevelManager>().size(), 1u);
    EXPECT_EQ(LevelManager::instance, GameManager::activeLevel);
}

namespace {
// One record per frame of what the camera flight looks like.
struct FlightLog {
    // The four vectors grow together, one entry per frame, so an index means the same frame in
    // each. The trigger and event counts are running totals.
    std::vector<double> time;
    std::vector<float> fraction;  // of the way from start to target
    std::vector<size_t> triggerCount;
    std::vector<int> events;
};
}  // namespace

TEST_F(GameManagerTest, MoveCamWaitsThenFliesAndOpensHalfWay) {
    LoadSample();
    const eng::Vec3 start = Cam()->position(), target(10, 2, 4);
    FlightLog log;
    int events = 0;
    gm().EndOfCamMoveAnimEvent.Add([&] { events++; });
    // Installed before the flight is asked for, so entry 0 is the first frame after the request.
    world->onFrameEnd = [&] {
        log.time.push_back(eng::Time::time());
        // The flight is a straight line, so distance from the start over the whole distance is its
        // progress.
        log.fraction.push_back(glm::length(Cam()->position() - start) / glm::length(target - start));
        log.triggerCount.push_back(triggers.size());
        log.events.push_back(events);
    };
    const double t0 = eng::Time::time();
    // Speed 2 flies for 0.5 s after a 0.5 s delay, 1 s in all, inside the 1.5 s run below.
    gm().MoveCam(target, eng::Euler({10, 30, 0}), ScreenTransitionAnim::Slide, 2, 0.5f);
    ASSERT_EQ(TriggerNames(), std::vector<std::string>{"SlideIN"}) << "the overlay closes at once";
    Seconds(1.5);

    // 0 stands for not found. Frame 0 lies inside the delay, so no real find can have that index,
    // and the assertion after the loop rejects it.
    size_t firstMove = 0, arrival = 0, opened = 0;
    for (size_t i = 0; i < log.time.size(); i++) {
        if (!firstMove && log.fraction[i] > 0) firstMove = i;
        if (!arrival && log.events[i] > 0) arrival = i;
        if (!opened && log.triggerCount[i] > 1) opened = i;
    }
    ASSERT_TRUE(firstMove && arrival && opened);
    EXPECT_NEAR(log.time[firstMove] - t0, 0.5, 1e-6) << "the camera waits the delay first";
    // Of the 30 flight frames, the first to show movement is already one step in, so 29 frame
    // times separate it from the arrival.
    EXPECT_NEAR(log.time[arrival] - log.time[firstMove], 0.5 - kDt, 1e-6) << "1 / speed seconds of flight";
    EXPECT_FLOAT_EQ(log.fraction[arrival], 1);
    EXPECT_EQ(Cam()->position(), target);
    EXPECT_GE(log.fraction[opened], 0.5f);
    // The overlay has to open in the crossing frame: progress is at least half there and still
    // below half one frame earlier.
    EXPECT_LT(log.fraction[opened - 1], 0.5f) << "the end trigger goes when progress first reaches 0.5";
    EXPECT_EQ(TriggerNames(), (std::vector<std::string>{"SlideIN", "SlideOUT"}));
    EXPECT_EQ(events, 1);
}

TEST_F(GameManagerTest, MoveCamWithoutOverlayStillFliesAndReports) {
    LoadSample();
    int events = 0;
    gm().EndOfCamMoveAnimEvent.Add([&] { events++; });
    gm().MoveCam({3, 3, 3}, eng::Identity(), ScreenTransitionAnim::none, 1, 0);
    // The flight takes 1 s at speed 1; the rest would show a second end event.
    Seconds(1.2);
    EXPECT_TRUE(triggers.empty());
    EXPECT_EQ(Cam()->position(), eng::Vec3(3, 3, 3));
    EXPECT_EQ(events, 1);
}

// A speed of 0 or less never arrived and hung the level; such a flight now arrives right after its delay.
TEST_F(GameManagerTest, MoveCamWithoutASpeedArrivesAtOnce) {
    // NaN fails every ordered comparison, so a check such as speed <= 0 does not catch it and it
    // needs its own case.
    for (float speed : {0.0f, -2.0f, std::nanf("")}) {
        SCOPED_TRACE(speed);
        TearDown();
        SetUp();
        LoadSample();
        int events = 0;
        gm().EndOfCamMoveAnimEvent.Add([&] { events++; });
        gm().MoveCam({1, 2, 3}, eng::Euler({0, 90, 0}), ScreenTransitionAnim::Fade, speed, 0.2f);
        // 0.2 s is 12 frames: nothing may be reported in the first eleven, and the twelfth brings
        // the arrival.
        Frames(11);
        EXPECT_EQ(events, 0);
        Frame();
        EXPECT_EQ(events, 1) << "in the frame the delay ends";
        EXPECT_EQ(Cam()->position(), eng::Vec3(1, 2, 3));
        // Names are compared exactly, and the closing fade is spelled FadeOut where the slide is
        // SlideOUT.
        EXPECT_EQ(TriggerNames(), (std::vector<std::string>{"FadeIN", "FadeOut"}));
    }
}

// A new request used to stop the flight already running: that flight never raised its end event
// (a shot waiting on it stalled its level) nor sent its end trigger (the overlay stayed closed).
// Each flight now runs to its end; the newest request alone moves the camera.
TEST_F(GameManagerTest, OverlappingMoveCamsEachRunToTheirEnd) {
    struct Case {
        const char* name;
        ScreenTransitionAnim second;
        std::vector<std::string> triggers;
    };
    const Case cases[] = {
        {"both slide", ScreenTransitionAnim::Slide, {"SlideIN", "SlideIN", "SlideOUT", "SlideOUT"}},
        {"the second without overlay", ScreenTransitionAnim::none, {"SlideIN", "SlideOUT"}},
        {"the second fades", ScreenTransitionAnim::Fade, {"SlideIN", "FadeIN", "SlideOUT", "FadeOut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LoadSample();
        int events = 0;
        gm().EndOfCamMoveAnimEvent.Add([&] { events++; });
        const eng::Vec3 second(0, 10, 0);
        gm().MoveCam({10, 0, 0}, eng::Identity(), ScreenTransitionAnim::Slide, 1, 0);
        // The first flight takes 1 s, so the second begins with 0.7 s of it left and the two
        // overlap.
        Seconds(0.3);
        gm().MoveCam(second, eng::Identity(), c.second, 1, 0);
        float lastGap = glm::length(Cam()->position() - second);
        bool steady = true;
        world->onFrameEnd = [&] {
            const float gap = glm::length(Cam()->position() - second);
            // The distance to the second target may shrink or stay, with a little room for float
            // rounding. One frame that moves away clears steady for good.
            steady = steady && gap <= lastGap + 1e-4f;
            lastGap = gap;
        };
        Seconds(2);
        EXPECT_EQ(events, 2) << "both flights report their end";
        // The first flight is half-way at 0.5 s and the second at 0.8 s, so the older overlay
        // opens first.
        EXPECT_EQ(TriggerNames(), c.triggers);
        EXPECT_TRUE(steady) << "the older flight pulled the camera back towards its own target";
        EXPECT_EQ(Cam()->position(), second);
        EXPECT_FALSE(world->Find("/UI/Overlay")->activeSelf()) << "the overlay is open and hidden again";
    }
}

TEST_F(GameManagerTest, MoveCamTurnsTheShortWayRound) {
    LoadSample();
    // From 170 to -170 degrees is a turn of 20 through 180, or of 340 through 0.
    Cam()->SetRotation(eng::Euler({0, 170, 0}));
    gm().MoveCam(Cam()->position(), eng::Euler({0, -170, 0}), ScreenTransitionAnim::none, 1, 0);
    // The forward z is the cosine of the yaw: -0.985 at 170 degrees, -1 at 180 and +1 at 0. The
    // limit of -0.98 therefore holds only on the short way. -1 is the lowest possible value to
    // start a maximum from.
    float mostForwardZ = -1;
    world->onFrameEnd = [&] { mostForwardZ = std::max(mostForwardZ, Cam()->forward().z); };
    Seconds(1.2);
    EXPECT_LT(mostForwardZ, -0.98f) << "through 180 degrees, not through 0";
    EXPECT_TRUE(eng::IsFinite(Cam()->rotation()));
}

// A rotation with no direction (a zero quaternion) must never reach the camera as one.
TEST_F(GameManagerTest, AZeroTargetRotationLeavesTheCameraUsable) {
    LoadSample();
    // Normalising this divides by a length of 0 and gives NaN, which would spread into everything
    // computed from the camera.
    const eng::Quat zero(0, 0, 0, 0);
    gm().MoveCam({1, 1, 1}, zero, ScreenTransitionAnim::none, 2, 0);
    Seconds(1);
    // The blink sets the rotation without a flight, so both ways of moving the camera get the zero
    // quaternion.
    gm().BlinkCam({2, 2, 2}, zero, ScreenTransitionAnim::none, 0);
    Frames(2);
    EXPECT_EQ(Cam()->position(), eng::Vec3(2, 2, 2));
    EXPECT_TRUE(eng::IsFinite(Cam()->rotation()));
    EXPECT_NEAR(glm::length(Cam()->rotation()), 1.0f, 1e-5f);
}

TEST_F(GameManagerTest, BlinkCamWithoutWaitOpensOneFrameLaterAndJumps) {
    LoadSample();
    int events = 0;
    gm().EndOfCamMoveAnimEvent.Add([&] { events++; });
    const eng::Vec3 before = Cam()->position();
    const int64_t f0 = eng::Time::frameCount();
    gm().BlinkCam({5, 5, 5}, eng::Euler({0, 45, 0}), ScreenTransitionAnim::Fade, 0);
    // No frame has run yet: the call only closes the overlay, and the jump waits for the next
    // frame.
    EXPECT_EQ(Cam()->position(), before);
    Frame();
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0].name, "FadeIN");
    EXPECT_EQ(triggers[1].name, "FadeOut");
    EXPECT_EQ(triggers[1].frame - triggers[0].frame, 1);
    // The closing trigger is sent inside the call itself, so it carries the frame count from
    // before the step.
    EXPECT_EQ(triggers[0].frame, f0);
    EXPECT_EQ(Cam()->position(), eng::Vec3(5, 5, 5));
    EXPECT_EQ(events, 1);
}

TEST_F(GameManagerTest, ScreenTransitionOpensAfterItsDelayAndReports) {
    LoadSample();
    std::vector<int64_t> eventFrames;
    // Keeps the frame of each event, so that the size gives the count and the entry can be matched
    // with the opening trigger.
    gm().EndOfAnimEvent.Add([&] { eventFrames.push_back(eng::Time::frameCount()); });
    gm().PlayTransitionAnim(ScreenTransitionAnim::Fade, 1);
    Seconds(1.5);
    ASSERT_EQ(TriggerNames(), (std::vector<std::string>{"FadeIN", "FadeOut"}));
    // The delay ends on a frame boundary, so the gap may be off by one frame plus rounding.
    EXPECT_NEAR(triggers[1].time - triggers[0].time, 1.0, kDt + 1e-6);
    ASSERT_EQ(eventFrames.size(), 1u);
    // The event is raised in the same frame in which the overlay is told to open.
    EXPECT_EQ(eventFrames[0], triggers[1].frame);
}
