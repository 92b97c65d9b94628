// Sound requests (recorded headless, held back while muted, the M key) and the mixer that
// plays them on a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/AmbientSound.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Sound.h"
#include "engine/World.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"

using namespace plat;
using eng::Sound;

namespace {

// Sound is tested in two halves. The first goes through the static Sound front, with a recorder or
// a Probe as its backend, and checks what gets through as muting, key presses and the ambient
// bed's owner change. This fixture clears the mute flag and the input around each such test, since
// both are static and would carry over. The second half leaves the front out: it calls the synth
// and the Mixer directly and measures the samples they return.
struct SoundFront : ::testing::Test {
    void SetUp() override {
        Sound::SetMuted(false);
        eng::Input::Reset();
    }
    void TearDown() override {
        Sound::SetMuted(false);
        Sound::SetBackend(nullptr);
        eng::Input::Reset();
    }
};

// Counts what reaches it and whether it was told to fall silent.
struct Probe : eng::SoundBackend {
    int* plays;
    bool* silenced;
    Probe(int* p, bool* s) : plays(p), silenced(s) {}
    void Play(std::string_view, float) override { ++*plays; }
    void SetMuted(bool m) override { *silenced = m; }
};

}  // namespace

TEST_F(SoundFront, RequestsAreRecordedAndHeldBackWhileMuted) {
    auto& rec = Sound::UseRecorder();
    Sound::Play("cube_stack");
    Sound::Play("note_pay", 3.0f);
    Sound::SetMuted(true);
    // A request made while muted is dropped, not queued: it does not turn up after the unmute, so
    // four calls leave three records.
    Sound::Play("level_won");
    Sound::SetMuted(false);
    Sound::Play("zone_paid");
    ASSERT_EQ(rec.requests.size(), 3u);
    EXPECT_EQ(rec.requests[0].name, "cube_stack");
    EXPECT_EQ(rec.requests[1].volume, 1.0f) << "volume clamps to [0, 1]";
    EXPECT_EQ(rec.Count("level_won"), 0u);
    EXPECT_EQ(rec.Count("zone_paid"), 1u);
}

TEST_F(SoundFront, TheMKeyTogglesMuteOncePerPressAndTheBackendFallsSilent) {
    int plays = 0;
    bool silenced = false;
    Sound::SetBackend(std::make_unique<Probe>(&plays, &silenced));
    eng::World world;
    bool press = false;
    world.onInput = [&] {
        // BeginFrame comes before the key is set, so that a held key can be told from a fresh
        // press by comparing frames. press is captured by reference, so each world.Frame below
        // feeds in its current value.
        eng::Input::BeginFrame();
        eng::Input::SetKey("M", press);
        Sound::HandleMuteKey();
        // If each call toggled, the second would undo the first and the check after the first
        // frame would find the sound on.
        Sound::HandleMuteKey();  // a second reader in the same frame
    };
    press = true;
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Sound::IsMuted());
    EXPECT_TRUE(silenced) << "what is sounding stops at once";
    world.Frame(1 / 60.0f);  // still held: no new press
    EXPECT_TRUE(Sound::IsMuted());
    Sound::Play("cube_stack");
    EXPECT_EQ(plays, 0);
    press = false;
    world.Frame(1 / 60.0f);
    press = true;
    world.Frame(1 / 60.0f);
    EXPECT_FALSE(Sound::IsMuted());
    Sound::Play("cube_stack");
    EXPECT_EQ(plays, 1);
}

TEST_F(SoundFront, ABackendInstalledWhileMutedStartsMuted) {
    Sound::SetMuted(true);
    int plays = 0;
    bool silenced = false;
    // The mute came before this backend existed, so silenced can only turn true if installing the
    // backend passes the current state on.
    Sound::SetBackend(std::make_unique<Probe>(&plays, &silenced));
    EXPECT_TRUE(silenced);
}

TEST_F(SoundFront, AnUnknownNameIsPassedOnWithAWarning) {
    auto& rec = Sound::UseRecorder();
    ::testing::internal::CaptureStderr();
    Sound::Play("cube_stak");
    Sound::Play("cube_stak");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Needed beside the next check: find and rfind agree when the name occurs once, but also when
    // it is missing and both give npos.
    EXPECT_NE(err.find("cube_stak"), std::string::npos);
    EXPECT_EQ(err.find("cube_stak"), err.rfind("cube_stak")) << "one warning per name";
    EXPECT_EQ(rec.Count("cube_stak"), 2u);
}

TEST_F(SoundFront, TheBedFollowsItsObjectAndMuteSilencesItUntilUnmuted) {
    auto& rec = Sound::UseRecorder();
    {
        eng::World world;
        eng::GameObject* go = world.CreateGameObject("Ambient");
        auto* bed = go->AddComponent<eng::AmbientSound>();
        bed->bed = "wind_sea";
        bed->volume = 0.3f;
        // bed and volume are set after AddComponent, so the object is switched off and on to start
        // the bed with them.
        go->SetActive(false);
        go->SetActive(true);
        EXPECT_EQ(rec.ambient, "wind_sea");
        EXPECT_FLOAT_EQ(rec.ambientVolume, 0.3f);
        Sound::SetMuted(true);
        EXPECT_EQ(rec.ambient, "") << "muting silences the bed too";
        Sound::SetMuted(false);
        EXPECT_EQ(rec.ambient, "wind_sea") << "and unmuting brings it back";
        go->SetActive(false);
        EXPECT_EQ(rec.ambient, "");
        // The bed must be sounding when world goes out of scope; if it were still off, the checks
        // after the block would hold without any teardown.
        go->SetActive(true);
        // A scene torn down without callbacks still ends the bed it started.
    }
    EXPECT_EQ(rec.ambient, "");
    EXPECT_EQ(Sound::Ambient(), "");
}

TEST_F(SoundFront, ABedStartedWhileMutedWaitsForUnmute) {
    auto& rec = Sound::UseRecorder();
    Sound::SetMuted(true);
    int owner = 0;
    Sound::SetAmbient("wind_sea", 0.5f, &owner);
    EXPECT_EQ(rec.ambient, "");
    Sound::SetMuted(false);
    EXPECT_EQ(rec.ambient, "wind_sea");
    int other = 0;
    Sound::StopAmbient(&other);
    EXPECT_EQ(rec.ambient, "wind_sea") << "only who started the bed stops it";
    Sound::StopAmbient(&owner);
    EXPECT_EQ(rec.ambient, "");
}

TEST(Synth, TheAmbientBedIsAQuietSeamlessLoop) {
    for (std::string_view name : eng::kAmbientBeds) {
        SCOPED_TRACE(name);
        const std::vector<float> s = SynthesizeAmbient(name, 8000);
        ASSERT_GE(s.size(), 8000u * 4) << "long enough not to be heard repeating";
        float peak = 0, step = 0;
        for (size_t i = 1; i < s.size(); i++) {
            peak = std::max(peak, std::abs(s[i]));
            step = std::max(step, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.5f + 1e-6f) << "a bed, under the effects";
        // The loop plays the first sample right after the last, so that jump is measured against
        // the largest step between neighbours.
        EXPECT_LE(std::abs(s.front() - s.back()), step) << "the wrap is no bigger a jump than any step inside";
    }
    EXPECT_TRUE(SynthesizeAmbient("nothing", 8000).empty());
}

TEST(Mixer, TheBedLoopsUnderTheVoicesAndGlidesInAndOut) {
    Mixer m(8000);
    m.LoadEffects();
    EXPECT_FALSE(m.SetAmbient("no_such_bed", 1));
    ASSERT_TRUE(m.SetAmbient("wind_sea", 1));
    // One second of interleaved stereo: Mix is given 8000 frames, and each frame takes two floats.
    std::vector<float> out(2 * 8000);
    m.Mix(out.data(), 8000, 2);
    EXPECT_LT(std::abs(out[0]), 0.01f) << "starts from silence, not with a click";
    float late = 0;
    for (size_t i = out.size() / 2; i < out.size(); i++) late = std::max(late, std::abs(out[i]));
    EXPECT_GT(late, 0.05f) << "then plays";
    // Played past its length it goes on (it loops).
    for (int k = 0; k < 14; k++) m.Mix(out.data(), 8000, 2);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.02f);
    m.SetAmbient("", 0);
    m.Mix(out.data(), 8000, 2);
    EXPECT_EQ(m.ambient(), "");
    // Index 2 * 4000 is frame 4000, half a second into this mix, and the fade has to be over by
    // then.
    EXPECT_EQ(*std::max_element(out.begin() + 2 * 4000, out.end()), 0.0f) << "faded out well within a second";
}

TEST(Synth, EveryEffectIsShortAudibleAndInRange) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    };
    // Quick effects that repeat often stay short; the win fanfare may ring out.
    const Case cases[] = {{"cube_stack", 0.04f, 0.15f},  {"cube_building", 0.08f, 0.25f}, {"note_drop", 0.04f, 0.12f},
                          {"note_pay", 0.1f, 0.3f},
                          {"zone_paid", 0.3f, 0.7f},     {"card_bought", 0.2f, 0.5f},     {"card_refused", 0.2f, 0.45f},
                          {"level_won", 0.8f, 1.3f}};
    // An effect added to kSoundEffects fails here until it gets a row with its length limits.
    ASSERT_EQ(std::size(cases), std::size(eng::kSoundEffects)) << "every effect the game asks for has a case";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> s = SynthesizeEffect(c.name, 48000);
        const float seconds = static_cast<float>(s.size()) / 48000;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 0.8f + 1e-6f) << "headroom for several at once";
        EXPECT_LT(std::abs(s.back()), 0.01f) << "ends without a click";
    }
    EXPECT_TRUE(SynthesizeEffect("nothing", 48000).empty());
}

TEST(Mixer, VoicesMixStopAndGiveWayToNewOnes) {
    Mixer m(8000);
    // A constant level makes the mix easy to predict: whatever the playback speed, one voice at
    // volume 1 gives 0.5.
    m.SetClip("one", std::vector<float>(800, 0.5f));  // 0.1 s
    EXPECT_FALSE(m.Play("two", 1));
    ASSERT_TRUE(m.Play("one", 1));
    std::vector<float> out(2 * 100);
    m.Mix(out.data(), 100, 2);
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    EXPECT_EQ(out[0], out[1]) << "mono effects go to both channels";
    // More voices than the mixer has: the oldest give way, the sum stays bounded.
    for (int i = 0; i < Mixer::kVoices + 5; i++) m.Play("one", 1);
    // One voice was already playing, so kVoices + 6 requests have been made in all; the extra ones
    // replace old voices instead of being refused or added.
    EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
    m.Mix(out.data(), 100, 2);
    // Three voices at 0.5 would already reach 1.5 if they were simply added.
    for (float v : out) EXPECT_LE(std::abs(v), 1.0f);
    m.StopAll();
    m.Mix(out.data(), 100, 2);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    // A voice ends by itself at the end of its clip (0.1 s at about unit speed).
    m.Play("one", 1);
    std::vector<float> longer(2 * 1000);
    // 1000 frames for an 800-sample clip leave room for a voice played a little slow: at a speed
    // of 0.8 it would need all 1000.
    m.Mix(longer.data(), 1000, 2);
    EXPECT_EQ(m.ActiveVoices(), 0);
}
