// The haptics facade over the engine's haptics front, read through the recording backend.
#include <gtest/gtest.h>

#include "engine/Haptics.h"
#include "engine/World.h"
#include "framework/Heptic.h"

using namespace eng;
using Quarn::Genericsystems::Heptic;
using Kind = HapticRequest::Kind;

namespace {

// Calls the Heptic facade, and in places the engine's Haptics directly, then reads the resulting
// requests in order from the recording backend. The facade's static flag decides whether
// PlayContunious sends a start or an update. That flag and the enabled switch live outside the
// World, so SetUp resets both and TearDown switches haptics on again even when a test aborts
// early. The recorder is cleared last in SetUp, so each test begins with an empty list. The final
// test manages its own two worlds and does without the fixture.
struct HapticsTest : ::testing::Test {
    World world;
    RecordingHapticsBackend& rec = Haptics::UseRecorder();
    void SetUp() override {
        Haptics::SetEnabled(true);
        Heptic::_contuniousIsActive = false;
        rec.Clear();
    }
    void TearDown() override { Haptics::SetEnabled(true); }
};

}  // namespace

TEST_F(HapticsTest, TwoContinuousCallsStartOnceAndUpdateOnce) {
    Heptic::PlayContunious(0.4f, 0.6f);
    Heptic::PlayContunious(0.8f, 0.2f);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(rec.requests.size(), 2u);

    const HapticRequest& start = rec.requests[0];
    EXPECT_EQ(start.kind, Kind::StartContinuous);
    EXPECT_FLOAT_EQ(start.intensity, 0.4f);
    EXPECT_FLOAT_EQ(start.sharpness, 0.6f);
    EXPECT_FLOAT_EQ(start.duration, 5000);
    EXPECT_EQ(start.preset, HapticPreset::MediumImpact) << "fallback where continuous haptics are missing";
    // The start carries the facade object as its host, given as a scene path; presets, by
    // contrast, are sent with an empty host.
    EXPECT_EQ(start.host, "/Heptic");
    EXPECT_FALSE(start.rumble);
    EXPECT_EQ(start.controllerId, -1);
    EXPECT_FALSE(start.threaded);
    EXPECT_TRUE(start.fullIntensity);

    const HapticRequest& update = rec.requests[1];
    EXPECT_EQ(update.kind, Kind::UpdateContinuous);
    EXPECT_FLOAT_EQ(update.intensity, 0.8f);
    EXPECT_FLOAT_EQ(update.sharpness, 0.2f);
    EXPECT_TRUE(update.rumble);
    EXPECT_EQ(update.controllerId, -1);
    EXPECT_FALSE(update.threaded);
    EXPECT_TRUE(Heptic::_contuniousIsActive);
}

TEST_F(HapticsTest, StopWithoutRunningHapticStillAsksTheLibraryAndRestartUsesTheSameObject) {
    // No haptic has been started, yet the stop is still forwarded: the facade does not consult its
    // flag first.
    Heptic::StopContunious();
    EXPECT_FALSE(Heptic::_contuniousIsActive);
    ASSERT_EQ(rec.requests.size(), 1u);
    EXPECT_EQ(rec.requests[0].kind, Kind::StopContinuous);
    EXPECT_TRUE(rec.requests[0].rumble);

    Heptic::PlayContunious(1, 1);
    Heptic* first = Heptic::Instance();
    Heptic::StopContunious();
    EXPECT_FALSE(Heptic::_contuniousIsActive);
    Heptic::PlayContunious(0.5f, 0.5f);
    EXPECT_EQ(Heptic::Instance(), first);
    EXPECT_EQ(rec.Count(Kind::StartContinuous), 2u) << "after a stop the next call starts a new haptic";
    EXPECT_EQ(rec.Count(Kind::UpdateContinuous), 0u);
    EXPECT_EQ(world.FindObjectsOfType<Heptic>().size(), 1u);
}

TEST_F(HapticsTest, PresetsNeverCreateTheFacadeObject) {
    const HapticPreset presets[] = {HapticPreset::SoftImpact, HapticPreset::MediumImpact, HapticPreset::RigidImpact,
                                    HapticPreset::Failure};
    for (HapticPreset p : presets) Heptic::PlayHeptic(p);
    EXPECT_EQ(world.Find("/Heptic"), nullptr);
    // Read through the static field, since calling Instance() would create the very object whose
    // absence is being checked.
    EXPECT_FALSE(Heptic::_instance);
    ASSERT_EQ(rec.requests.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(HapticPresetName(presets[i]));
        EXPECT_EQ(rec.requests[i].kind, Kind::Single);
        EXPECT_EQ(rec.requests[i].preset, presets[i]);
        EXPECT_FALSE(rec.requests[i].vibrateFallback);
        EXPECT_FALSE(rec.requests[i].rumble);
        EXPECT_EQ(rec.requests[i].controllerId, -1);
        EXPECT_TRUE(rec.requests[i].host.empty());
    }
}

TEST_F(HapticsTest, InstanceIsOneObjectThatSurvivesSceneChanges) {
    Heptic* a = Heptic::Instance();
    Heptic* b = Heptic::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->gameObject()->name, "Heptic");
    EXPECT_EQ(world.Find("/Heptic"), a->gameObject());

    // A control object: its disappearance shows that ClearScene really emptied the scene the
    // facade object outlived.
    world.CreateGameObject("Level");
    world.ClearScene();
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.Find("/Level"), nullptr);
    EXPECT_EQ(Heptic::Instance(), a);
    EXPECT_EQ(world.FindObjectsOfType<Heptic>().size(), 1u);

    auto* placed = world.CreateGameObject("Other")->AddComponent<Heptic>();
    // This overload replaces the stored instance even though the earlier object still exists.
    Heptic::Instance(placed);
    EXPECT_EQ(Heptic::Instance(), placed) << "writing Instance stores the given object";
}

// The library ends a continuous haptic by itself after its 5000 s; the facade's flag does not follow.
TEST_F(HapticsTest, LibraryEndsTheHapticAfterItsDurationAndTheFlagStaysSet) {
    Heptic::PlayContunious(0.3f, 0.3f);
    // Stops 1 s short of the 5000 s duration; the further 1.2 s below reaches about 5000.2 s, just
    // past it. Steps of 0.1 s keep the frame count near 50,000.
    world.RunSeconds(4999, 0.1f);
    EXPECT_EQ(rec.Count(Kind::StopContinuous), 0u);
    EXPECT_TRUE(Haptics::ContinuousRunning());
    world.RunSeconds(1.2, 0.1f);
    ASSERT_EQ(rec.Count(Kind::StopContinuous), 1u);
    EXPECT_FALSE(rec.requests.back().rumble) << "the timed end keeps the start's rumble choice";
    EXPECT_FALSE(Haptics::ContinuousRunning());
    EXPECT_TRUE(Heptic::_contuniousIsActive);

    rec.Clear();
    // Only the timed end has happened, not StopContunious, so the flag is still set and this call
    // is sent as an update rather than a new start.
    Heptic::PlayContunious(0.9f, 0.9f);
    ASSERT_EQ(rec.requests.size(), 1u);
    EXPECT_EQ(rec.requests[0].kind, Kind::UpdateContinuous);
}

TEST_F(HapticsTest, StoppedOrRestartedHapticHasNoLateTimedEnd) {
    Heptic::PlayContunious(0.3f, 0.3f);
    world.RunSeconds(3000, 0.1f);
    Heptic::StopContunious();
    Heptic::PlayContunious(0.5f, 0.5f);  // a new 5000 s from here
    // Drops the explicit stop and the second start, so that the count below can only include timed
    // ends.
    rec.Clear();
    // Reaches 7000 s in total: past 5000 s, where the first haptic's end was due, but short of
    // 8000 s, where the second one's is. A leftover first timer would therefore show up as a stop.
    world.RunSeconds(4000, 0.1f);
    EXPECT_EQ(rec.Count(Kind::StopContinuous), 0u);
    EXPECT_TRUE(Haptics::ContinuousRunning());
}

TEST_F(HapticsTest, SwitchedOffPassesOnlyStops) {
    Heptic::PlayContunious(0.5f, 0.5f);
    rec.Clear();
    Haptics::SetEnabled(false);
    ASSERT_EQ(rec.requests.size(), 1u) << "switching off stops the running haptic";
    EXPECT_EQ(rec.requests[0].kind, Kind::StopContinuous);

    rec.Clear();
    Heptic::PlayHeptic(HapticPreset::SoftImpact);
    Heptic::ContuniousUpdate(1, 1);
    // Goes to the engine directly, showing that the switch acts there and not just in the facade.
    Haptics::StartContinuous(1, 1, 2);
    EXPECT_TRUE(rec.requests.empty());
    Heptic::StopContunious();
    EXPECT_EQ(rec.Count(Kind::StopContinuous), 1u);

    Haptics::SetEnabled(true);
    Heptic::PlayHeptic(HapticPreset::Failure);
    // A count of one also shows that the SoftImpact sent while switched off was dropped, not held
    // back until haptics came on again.
    EXPECT_EQ(rec.Count(Kind::Single), 1u);
}

// A timed end left behind by a world that is gone must not stop a task of the next world.
TEST(HapticsWorlds, TimedEndOfAnEarlierWorldLeavesLaterTasksAlone) {
    Haptics::UseRecorder();
    Haptics::SetEnabled(true);
    {
        World first;
        auto* host = first.CreateGameObject("Host")->AddComponent<Component>();
        // The block ends with this 100 s haptic still running, so its world is destroyed while the
        // timed end is pending.
        Haptics::StartContinuous(1, 1, 100, {.host = host});
    }
    World second;
    struct Waiter : Component {
        // No frame is stepped in this test, so the wait cannot finish by itself; if the task is no
        // longer running, something else stopped it.
        Task Wait() { co_await Seconds(10); }
    };
    auto* w = second.CreateGameObject("W")->AddComponent<Waiter>();
    TaskHandle h = w->StartTask(w->Wait());
    ASSERT_TRUE(second.IsRunning(h));
    // Stop and start both come after the new task exists, so a handle kept from the first world
    // and applied to the second would have a task to hit.
    Haptics::StopContinuous(true);
    Haptics::StartContinuous(1, 1, 100);
    EXPECT_TRUE(second.IsRunning(h));
}
