// The screen layer: start-up state, the win and fail screens with their buttons and transition,
// the first tap, the transition overlay's animations, the logo hand-over.
#include "engine/Camera.h"
#include "engine/SceneList.h"
#include "engine/UI.h"
#include "framework/LeaderboardData.h"
#include "framework/TransitionOverlay.h"
#include "framework/UIEffectsManager.h"
#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::Core::GameManager;
using Quarn::Core::ScreenTransitionAnim;
using Quarn::Core::TransitionOverlay;
using Quarn::Core::UIEffectsManager;

namespace {

// Brings up the sample scene with levels small enough that a single call wins or loses them. Play
// swaps in two one-step levels and starts the first, then Win or Lose ends its only step, which
// ends the level and opens the matching end screen.
class Screens : public FlowTest {
public:
    // One level of one probe step; `tweak` may change the game manager before it comes up.
    void Play(const std::function<void(GameManager&)>& tweak = {}) {
        // The levels are set before tweak runs, so a test may replace them as well as change other
        // settings.
        LoadSample([&] {
            auto* g = Get<GameManager>("/GameManager");
            g->Levels = {MakeLevel("Level A", {1}), MakeLevel("Level B", {1})};
            if (tweak) tweak(*g);
        });
        gm().LoadCurrentLevel();
    }
    // The flag tells whether the step was lost: false leads to the win screen, true to the fail
    // screen.
    void Win() { Step(1, 1)->EndSubSystem(false); }
    void Lose() { Step(1, 1)->EndSubSystem(true); }
    UIEffectsManager& fx() { return *UIEffectsManager::instance; }
    // An empty reference, or one whose object is destroyed, counts as not shown instead of being
    // followed.
    bool Shown(const eng::Ref<eng::GameObject>& g) const { return g && g->activeInHierarchy(); }
    using FlowTest::Shown;
};

}  // namespace

TEST_F(Screens, StartUpShowsTheMainMenuOnly) {
    for (bool money : {true, false}) {
        SCOPED_TRACE(money);
        // The fixture is already set up when the body starts, so each pass takes it down and
        // builds a new one. The last SetUp is left for the framework's own TearDown.
        TearDown();
        SetUp();
        LoadSample([&] { Get<GameManager>("/GameManager")->ShowMoneyOnUI = money; });
        EXPECT_TRUE(Shown("/UI/MainMenu"));
        for (const char* hidden : {"/UI/InGame", "/UI/EndGame", "/UI/NextStage", "/UI/Overlay"})
            EXPECT_FALSE(Shown(hidden)) << hidden;
        // Asks for the object's own flag because its parent, InGame, is still hidden: Shown would
        // be false for both values of money.
        EXPECT_EQ(Obj("/UI/InGame/Money")->activeSelf(), money);
        EXPECT_EQ(Get<eng::Text>("/UI/InGame/Money/CoinText")->text, "0<sprite index=0>");

        // The effects rig is a live copy far below, drawn through its own camera over the main one.
        ASSERT_TRUE(UIEffectsManager::instance);
        eng::GameObject* rig = fx().gameObject();
        EXPECT_NE(rig, world->Find("/EffectsRig")) << "the copy, not the template";
        EXPECT_TRUE(rig->activeInHierarchy());
        EXPECT_EQ(rig->transform()->position(), eng::Vec3(0, -5000, 0));
        auto& stack = eng::Camera::main->overlayCameras;
        // The camera is in the stack from the start, though its object stays inactive until an end
        // screen needs it.
        EXPECT_NE(std::find(stack.begin(), stack.end(), fx().MyCam), stack.end());
        EXPECT_FALSE(fx().MyCam->gameObject()->activeSelf());
        EXPECT_FALSE(Shown(fx().EndGameWinEffect));
        EXPECT_FALSE(Shown(fx().EndGameFailEffect));

        auto& board = *ui().leaderboardController;
        EXPECT_FALSE(board.gameObject()->activeSelf());
        EXPECT_EQ(Quarn::UI::Leaderboard::Data::scores.size(), 15000u);
        EXPECT_EQ(board.titleText->text, "World LeaderBoard");
        EXPECT_FALSE(world->Find("/Input Adapter")) << "the UI system already takes the pointer";
    }
}

TEST_F(Screens, WinShowsTheNextButtonAfterItsDelayAndSlidesToTheNextLevel) {
    Play([](GameManager& g) {
        g.ShowLeaderboard = false;
        g.GoToNextLevelAnim = ScreenTransitionAnim::Slide;
    });
    Win();
    EXPECT_TRUE(Shown("/UI/EndGame/Win"));
    EXPECT_TRUE(Shown(fx().EndGameWinEffect));
    EXPECT_TRUE(fx().MyCam->gameObject()->activeSelf());
    EXPECT_FALSE(Shown("/UI/EndGame/Leaderboard")) << "ShowLeaderboard is off";
    // At 60 frames a second the one-second delay ends on frame 60, so 59 frames must not show the
    // button and one more must.
    Frames(59);
    EXPECT_FALSE(Shown("/UI/EndGame/NextLevel"));
    Frame();
    EXPECT_TRUE(Shown("/UI/EndGame/NextLevel")) << "ShowNextButtonDelay is 1 s";

    TapButton("/UI/EndGame/NextLevel");
    EXPECT_FALSE(Shown("/UI/EndGame/NextLevel"));
    ASSERT_EQ(TriggerNames(), std::vector<std::string>{"SlideIN"});
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level A") << "the level changes behind the overlay";
    // The second trigger is the way out, fired once the screen is covered. It is due one second
    // after the first, give or take a frame, since triggers fall on whole frames; the limit of 2
    // leaves room for that.
    ASSERT_TRUE(RunUntil([&] { return triggers.size() == 2; }, 2));
    EXPECT_EQ(triggers[1].name, "SlideOUT");
    EXPECT_NEAR(triggers[1].time - triggers[0].time, 1, kDt + 1e-6);
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level B");
    EXPECT_EQ(save().LevelIndex, 1);
    EXPECT_EQ(Get<eng::Text>("/UI/InGame/LevelNumber")->text, "LEVEL 2");
    EXPECT_FALSE(Shown("/UI/EndGame"));
    EXPECT_FALSE(Shown(fx().EndGameWinEffect));
    EXPECT_FALSE(fx().MyCam->gameObject()->activeSelf());
    EXPECT_TRUE(Shown("/UI/InGame"));
    EXPECT_EQ(gm().EndOfAnimEvent.Count(), 0u) << "the screen leaves the event once called";
}

TEST_F(Screens, WithoutATransitionTheNextLevelLoadsOnTheTap) {
    Play([](GameManager& g) { g.GoToNextLevelAnim = ScreenTransitionAnim::none; });
    Win();
    // The next button has to appear before it can be tapped.
    Seconds(1);
    TapButton("/UI/EndGame/NextLevel");
    // With no animation there is no end to wait for, so the new level must be there as soon as the
    // tap returns.
    EXPECT_TRUE(triggers.empty());
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level B");
}

TEST_F(Screens, LostLevelOffersOnlyARetryOfTheSameLevel) {
    Play();
    Lose();
    EXPECT_TRUE(Shown("/UI/EndGame/Fail"));
    EXPECT_TRUE(Shown(fx().EndGameFailEffect));
    // Twice the next button's delay, so a button that was only late would be seen here.
    Seconds(2);
    EXPECT_FALSE(Shown("/UI/EndGame/NextLevel"));
    EXPECT_FALSE(Shown("/UI/EndGame/Leaderboard"));
    // The reference turns empty when its object is destroyed. The name alone could not tell a
    // reloaded Level A from the old one.
    eng::Ref<eng::GameObject> lost = GameManager::activeLevel->gameObject();
    TapButton("/UI/EndGame/Retry");
    EXPECT_FALSE(lost);
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level A");
    EXPECT_EQ(save().LevelIndex, 0);
    EXPECT_TRUE(Step(1, 1)->IsRunning()) << "a fresh copy plays";
    EXPECT_TRUE(Shown("/UI/InGame"));
    EXPECT_FALSE(Shown("/UI/EndGame"));
    EXPECT_FALSE(Shown(fx().EndGameFailEffect));
}

// The board's development keys were live during play once it had been revealed; leaving the end
// screen now hides it, by either button.
TEST_F(Screens, LeavingTheEndScreenHidesTheLeaderboard) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "next level");
        TearDown();
        SetUp();
        Play([](GameManager& g) { g.GoToNextLevelAnim = ScreenTransitionAnim::none; });
        if (retry) {
            Win();
            Seconds(1);
            // Called directly after a win because a lost level does not show the leaderboard, so
            // retrying from the fail screen would leave nothing to hide.
            ui().EndGameUI->ReTrySameLevel();
        } else {
            Win();
            EXPECT_TRUE(Shown("/UI/EndGame/Leaderboard"));
            Seconds(1);
            TapButton("/UI/EndGame/NextLevel");
        }
        EXPECT_FALSE(ui().leaderboardController->gameObject()->activeSelf());
        EXPECT_FALSE(ui().leaderboardController->IsAnimating());
        // Read after the end screen is left, so only the key press could change it.
        const int score = save().IngameScore();
        PressKey("Keypad 4");
        EXPECT_EQ(save().IngameScore(), score) << "no development keys during play";
    }
}

TEST_F(Screens, TapToStartRunsItsActionsOnce) {
    LoadSample();
    EXPECT_FALSE(GameManager::activeLevel);
    Click(0);
    ASSERT_TRUE(GameManager::activeLevel);
    EXPECT_EQ(GameManager::activeLevel->gameObject()->name, "Level 1");
    EXPECT_TRUE(Shown("/UI/InGame"));
    EXPECT_FALSE(Shown("/UI/MainMenu"));
    // Held to catch a reload, which would destroy this object and empty the reference. The count
    // of level managers below catches the other mistake, a second level loaded beside the first.
    eng::Ref<eng::GameObject> first = GameManager::activeLevel->gameObject();
    Click(0);
    Click(0);
    EXPECT_TRUE(first) << "later taps do not reload the level";
    EXPECT_EQ(world->FindObjectsOfType<Quarn::Core::LevelManager>().size(), 1u);
}

// LookFor works out the overlay's look from the animator state and phase alone, so no scene is
// needed. Slide is in panel widths: 1 is off to the right, 0 covers the screen and -1 is off to
// the left.
TEST(TransitionOverlayLook, FollowsTheStateAndItsPhase) {
    auto named = [](const char* n) {
        eng::AnimatorState s;
        s.name = n;
        return s;
    };
    // Named locals, because the cases and the state info keep pointers to them.
    const eng::AnimatorState fadeIn = named("FadeIN"), fadeOut = named("FadeOut"), slideIn = named("SlideIN"),
                             slideOut = named("SlideOUT"), open = named("Open");
    struct Case {
        const eng::AnimatorState* state;
        double phase;
        float alpha, slide;
        bool opened;
    };
    // Fades change only alpha: FadeOut at 0.25 leaves 1 - 0.25 = 0.75. Slides keep alpha at 1 and
    // move the panel: SlideOUT at 0.5 is at -0.5. The overlay counts as opened at the end of
    // either way out, and throughout Open.
    const Case cases[] = {
        {&fadeIn, 0, 0, 0, false},     {&fadeIn, 0.5, 0.5f, 0, false},    {&fadeIn, 1, 1, 0, false},
        {&fadeOut, 0.25, 0.75f, 0, false}, {&fadeOut, 1, 0, 0, true},
        {&slideIn, 0, 1, 1, false},    {&slideIn, 0.5, 1, 0.5f, false},   {&slideIn, 1, 1, 0, false},
        {&slideOut, 0.5, 1, -0.5f, false}, {&slideOut, 1, 1, -1, true},
        {&open, 0.3, 0, 0, true},
    };
    for (const Case& c : cases) {
        eng::AnimatorStateInfo info;
        info.state = c.state;
        info.normalizedTime = c.phase;
        info.length = 0.4f;
        info.loop = false;
        const auto look = TransitionOverlay::LookFor(info, true);
        EXPECT_NEAR(look.alpha, c.alpha, 1e-5f) << c.state->name << " " << c.phase;
        EXPECT_NEAR(look.slide, c.slide, 1e-5f) << c.state->name << " " << c.phase;
        EXPECT_EQ(look.opened, c.opened) << c.state->name << " " << c.phase;
    }
}

TEST_F(Screens, OverlayFadesAndSlidesAcrossTheScreenThenGetsOutOfTheWay) {
    LoadSample();
    auto* group = Get<eng::CanvasGroup>("/UI/Overlay");
    auto* panel = Get<eng::RectTransform>("/UI/Overlay/Panel");
    const float width = panel->size().x;
    // A panel of no width would make the slide checks below meaningless.
    ASSERT_GT(width, 0);

    ui().PlayTransitionAnim("FadeIN");
    EXPECT_TRUE(Shown("/UI/Overlay"));
    // 12 frames are 0.2 s, half of a 0.4 s animation, and the tolerance of 0.05 is a little over
    // one frame's change of 1/24. The 14 frames after it bring the total to 26, just past the end.
    Frames(12);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    Frames(14);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    ui().PlayTransitionAnim("FadeOut");
    Frames(12);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    Frames(14);
    EXPECT_FALSE(Shown("/UI/Overlay")) << "open again: no longer in the way of taps";

    ui().PlayTransitionAnim("SlideIN");
    Frame();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // One frame moves the panel by at most 1/24 of its width, so at least 0.95 of the way is still
    // to go.
    EXPECT_GT(panel->anchoredPosition().x, 0.9f * width) << "enters from the right";
    Frames(25);
    EXPECT_NEAR(panel->anchoredPosition().x, 0, 1e-3f) << "covers the screen";
    ui().PlayTransitionAnim("SlideOUT");
    Frames(12);
    EXPECT_NEAR(panel->anchoredPosition().x, -0.5f * width, 0.1f * width) << "leaves to the left";
    Frames(14);
    EXPECT_FALSE(Shown("/UI/Overlay"));
}

TEST_F(Screens, LogoHandsOverToTheNextBuildIndexAfterFiveSeconds) {
    auto& list = eng::SceneList::Get();
    list.Clear();
    list.Add("sample-logo", "scenes/sample-logo.json");
    list.Add("sample-game", "scenes/sample-game.json");
    list.LoadNow(*world, 0);
    Frame();  // scene start: the wait begins
    // The 299 frames and the one after them make 300, which is 5 s at 60 frames a second.
    Frames(299);
    EXPECT_FALSE(list.HasPendingLoad());
    Frame();
    // The logo only asks for the load; the scene changes when ApplyPending is called.
    EXPECT_EQ(list.pendingBuildIndex(), 1);
    EXPECT_TRUE(list.ApplyPending(*world));
    EXPECT_TRUE(world->Find("/GameManager"));
    // This fixture has no TearDown that empties the shared list, so the test does it itself.
    list.Clear();
}

// The game's own logo: the penguin faces the camera and moves under the game's name, and the cover
// fades in over the last 0.6 s, so the hand-over at 5 s comes from a screen of the island's snow.
TEST_F(Screens, GameLogoWavesUnderItsNameAndFadesIntoTheGame) {
    auto& list = eng::SceneList::Get();
    list.Clear();
    list.Add("logo", "scenes/logo.json");
    list.Add("sample-game", "scenes/sample-game.json");
    list.LoadNow(*world, 0);
    Frame();
    auto* cover = world->Find("/Title/Cover")->GetComponent<eng::CanvasGroup>();
    eng::Transform* cam = eng::Camera::main->transform();
    eng::Transform* beak = world->Find("/Logo/Figure/Beak")->transform();
    eng::Transform* body = world->Find("/Logo/Figure/Body")->transform();
    EXPECT_LT(glm::distance(beak->position(), cam->position()), glm::distance(body->position(), cam->position()))
        << "the beak is on the camera's side";
    auto* name = world->Find("/Title/Name")->GetComponent<eng::Text>();
    EXPECT_EQ(name->text, "Ice Island");

    eng::Transform* flipper = world->Find("/Logo/Figure/FlipperR")->transform();
    std::vector<eng::Quat> poses;
    // Starts at -1 so that the check for 0 fails if the sample is never taken.
    float alphaAt4s = -1;
    for (int f = 1; f < 300; f++) {
        Frame();
        // Samples at frames 10 to 290 give 29 poses, so 28 pairs to compare.
        if (f % 10 == 0) poses.push_back(flipper->rotation());
        // Frame 240 is 4 s, ahead of the fade, which starts at 5 - 0.6 = 4.4 s.
        if (f == 240) alphaAt4s = cover->alpha;
    }
    int changes = 0;
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between two poses, so below 0.9995 means a turn of
    // more than about 3.6 degrees.
    for (size_t i = 1; i < poses.size(); i++) changes += std::abs(glm::dot(poses[i], poses[i - 1])) < 0.9995f;
    EXPECT_GT(changes, 20) << "the penguin keeps moving";
    EXPECT_EQ(alphaAt4s, 0) << "the logo stands clear until its last moment";
    // This is frame 299, one short of the hand-over, so the cover may still be slightly below 1.
    EXPECT_GT(cover->alpha, 0.95f) << "covered as the game takes over";
    EXPECT_FALSE(list.HasPendingLoad());
    Frame();
    EXPECT_EQ(list.pendingBuildIndex(), 1) << "still exactly five seconds";
    list.Clear();
}
