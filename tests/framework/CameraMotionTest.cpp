// The camera shot step: its timing with the default flight, skipping, the blink, and ending once.
#include "framework/CameraMotionSubSystem.h"
#include "tests/framework/FlowFixture.h"

using namespace flow;
using Quarn::Core::GameManager;
using Quarn::Core::ScreenTransitionAnim;
using Quarn::Core::ScreenTransitionAnimMove;
using Quarn::GenericSystems::CameraMotionSubSystem;

namespace {

// Plays a one-stage level whose first step is a camera shot and whose second is a probe, and
// measures in frames when the camera arrives and when the probe starts. Play builds the level
// inside the scene load, installs the arrival watch and loads the level; each test then runs
// frames and compares startFrame, arrivalFrame, the recorded overlay triggers and the probe's log.
// At 60 frames per second a delay of 0.5 s is 30 frames.
const eng::Vec3 kTarget{6, 3, -4};

class CameraShot : public FlowTest {
public:
    int64_t startFrame = 0;
    // -1 means not arrived yet. Play does not reset it, so a test that plays more than once has
    // to.
    int64_t arrivalFrame = -1;

    // A level whose first stage is the shot, then a probe step that logs when the shot hands over.
    void Play(const std::function<void(CameraMotionSubSystem&)>& setup, bool withTarget = true) {
        LoadSample([&] {
            // The level is a template under an inactive parent and does not run itself. The game
            // runs a copy, so the shot has to be set up here, before the load.
            auto* lm = MakeLevel<CameraMotionSubSystem>("Shot Level", {1});
            auto* stage = lm->Sublevels[0].Get();
            auto* shot = dynamic_cast<CameraMotionSubSystem*>(stage->SubSystems[0].Get());
            if (withTarget) {
                // The target is a child of the level, so it belongs to the template. Its parents
                // stay at the origin, which makes the local position equal to the world position
                // checked below.
                eng::GameObject* target = world->CreateGameObject("Target", lm->transform());
                target->transform()->localPosition = kTarget;
                target->transform()->localRotation = eng::Euler({15, 40, 0});
                shot->moveTargetTransform = target->transform();
            }
            setup(*shot);
            eng::GameObject* after = world->CreateGameObject("Step 2", stage->transform());
            // Added behind the shot in the stage's list, so it starts when the shot ends and its
            // start frame marks the hand-over.
            stage->SubSystems.emplace_back(after->AddComponent<ProbeStep>());
            // With one level in the list, the index 0 of a fresh score file selects it.
            Get<GameManager>("/GameManager")->Levels = {lm};
        });
        world->onFrameEnd = [this] {
            // Exact equality holds only once the camera sits on the target, not while it is close;
            // the first test keeps the earliest such frame.
            if (arrivalFrame < 0 && GameManager::Cam->transform()->position() == kTarget)
                arrivalFrame = eng::Time::frameCount();
        };
        startFrame = eng::Time::frameCount();
        gm().LoadCurrentLevel();
    }
    // Only the first start counts here; a repeated start would show in ProbeStep::log.
    int64_t HandOverFrame() const { return ProbeStep::startFrames.empty() ? -1 : ProbeStep::startFrames[0]; }
    int64_t TriggerFrame(const std::string& name) const {
        for (auto& t : triggers)
            if (t.name == name) return t.frame;
        return -1;
    }
};

}  // namespace

TEST_F(CameraShot, DefaultsSlideAndFlyForASecond) {
    Play([](CameraMotionSubSystem&) {});
    Seconds(1.5);
    const int64_t in = TriggerFrame("SlideIN"), out = TriggerFrame("SlideOUT");
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_GE(arrivalFrame, 0);
    EXPECT_EQ(in - startFrame, 1) << "a start delay of 0 still lasts until the next frame";
    EXPECT_NEAR(static_cast<double>(arrivalFrame - in), 60, 1) << "about 1 / CamMoveSpeed seconds of flight";
    EXPECT_NEAR(static_cast<double>(out - in), 30, 1) << "the overlay opens half-way";
    EXPECT_EQ(HandOverFrame(), arrivalFrame + 1) << "a wait of 0 before the end still lasts a frame";
    // A single entry means that the probe started once and has not been stopped.
    EXPECT_EQ(ProbeStep::log.size(), 1u);
}

// No camera change (none, or nothing to fly to): the step just ends after its start delay.
TEST_F(CameraShot, WithoutACameraChangeTheStepEndsAfterItsStartDelay) {
    for (bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "none" : "no target");
        // Each pass needs a fresh world and empty logs. TearDown comes first because SetUp
        // overwrites dir, and the old folder could then no longer be removed.
        TearDown();
        SetUp();
        arrivalFrame = -1;
        Play(
            [&](CameraMotionSubSystem& s) {
                s.StartDelay = 0.5f;
                if (withTarget) s.TargetMoveType = ScreenTransitionAnimMove::none;
            },
            withTarget);
        const eng::Vec3 camBefore = GameManager::Cam->transform()->position();
        Seconds(1);
        // 0.5 s is 30 frames, so skipping the camera change adds no frame of its own.
        EXPECT_EQ(HandOverFrame() - startFrame, 30);
        EXPECT_TRUE(triggers.empty());
        EXPECT_EQ(GameManager::Cam->transform()->position(), camBefore);
    }
}

TEST_F(CameraShot, BlinkCutsAfterTheAnimationDelayThenWaits) {
    Play([](CameraMotionSubSystem& s) {
        s.TargetMoveType = ScreenTransitionAnimMove::Blink;
        s.animationDelay = 0.5f;
        s.delayForNextSub = 0.25f;
    });
    Seconds(1.5);
    const int64_t in = TriggerFrame("SlideIN"), out = TriggerFrame("SlideOUT");
    EXPECT_EQ(out - in, 30);
    EXPECT_EQ(arrivalFrame, out) << "the camera jumps as the overlay opens";
    // 0.25 s of waiting at 60 frames per second.
    EXPECT_EQ(HandOverFrame() - arrivalFrame, 15);
}

// A second camera event during the end wait (a flight started elsewhere) used to end the step twice,
// skipping the step after it. The shot leaves the event before it waits.
TEST_F(CameraShot, ASecondCameraEventDoesNotEndTheStepTwice) {
    Play([](CameraMotionSubSystem& s) {
        s.TargetMoveType = ScreenTransitionAnimMove::Blink;
        s.delayForNextSub = 0.5f;
    });
    // Stops in the arrival frame, with the 0.5 s end wait still ahead, so the second camera event
    // falls inside that wait.
    ASSERT_TRUE(RunUntil([&] { return arrivalFrame >= 0; }, 1));
    EXPECT_EQ(gm().EndOfCamMoveAnimEvent.Count(), 0u) << "unsubscribed before the wait";
    // A blink raises the same end event as the shot's own camera change, here without an overlay.
    gm().BlinkCam({0, 1, 0}, eng::Identity(), ScreenTransitionAnim::none, 0);
    Seconds(1);
    // A step ended twice would also have stopped the probe, adding a stop entry to the log.
    EXPECT_EQ(ProbeStep::log, std::vector<std::string>{"/Shot Level/Stage 1/Step 2 start"});
    EXPECT_TRUE(Step(1, 2)->IsRunning());
}
