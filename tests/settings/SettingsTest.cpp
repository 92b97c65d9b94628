// The player's settings: the file round trip, damaged files kept aside with the defaults (or the
// backup) used, and the panel's buttons, tapped like a person would, reaching haptics, the frame
// cap and the sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/DataFolder.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/SaveWriter.h"
#include "engine/SceneLoader.h"
#include "engine/Sound.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "framework/Settings.h"
#include "framework/SettingsPanel.h"

namespace fs = std::filesystem;
using Quarn::Core::FrameRateCap;
using Quarn::Core::GameSettings;
using Quarn::Core::SettingsPanel;

namespace Quarn::Core {
// gtest finds this through the argument's namespace, so it has to live beside GameSettings. Failed
// comparisons then show the settings as JSON.
void PrintTo(const GameSettings& s, std::ostream* os) { *os << s.ToJson(); }
}  // namespace Quarn::Core

namespace {

// Binary mode keeps the bytes as they are, which the comparisons with damaged files need. A file
// that cannot be opened reads as empty text.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

// Matches by prefix, since the rest of the name is not known to the tests. Directory order is
// unspecified, so don't rely on the order of the result.
std::vector<fs::path> Damaged(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) out.push_back(e.path());
    return out;
}

// Gives each test an empty folder of its own and puts back the process-wide state that settings
// touch: haptics, sound, frame rate and the loaded settings themselves.
struct SettingsFolder : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ice-settings-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern holds the folder's path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        eng::DataFolder::SetOverride(dir);
        GameSettings::Reset();
        eng::Haptics::UseRecorder();
        eng::Haptics::SetEnabled(true);
        eng::Sound::UseRecorder();
        eng::Sound::SetMuted(false);
        // No cap has the value -1 (they are 0, 30 and 60), so a cap that was never applied shows
        // up in the checks.
        eng::Application::targetFrameRate = -1;
    }
    void TearDown() override {
        // Must come first: a write still waiting has to finish while the override holds and the
        // folder exists.
        eng::SaveWriter::Default().Flush();
        GameSettings::Reset();
        eng::Haptics::SetEnabled(true);
        eng::Sound::SetMuted(false);
        eng::Application::targetFrameRate = -1;
        eng::DataFolder::SetOverride({});
        fs::remove_all(dir);
    }
    fs::path File() const { return dir / "settings.json"; }
    // Loads as a new run would, with what it printed on stderr.
    std::string LoadFresh() {
        // Without the reset, Current() would hand back the settings already in memory and the file
        // would not be read.
        GameSettings::Reset();
        testing::internal::CaptureStderr();
        GameSettings::Current();
        // Flushed while stderr is still captured, so messages from the write are returned too, and
        // the files are in place when the caller looks at them.
        eng::SaveWriter::Default().Flush();
        return testing::internal::GetCapturedStderr();
    }
};

}  // namespace

TEST_F(SettingsFolder, ChangesSurviveTheNextRun) {
    // Each cap appears once, and both switches are tried on and off.
    const GameSettings cases[] = {
        {false, FrameRateCap::Fps30, true},
        {true, FrameRateCap::Uncapped, false},
        {false, FrameRateCap::Fps60, false},
    };
    for (const GameSettings& want : cases) {
        GameSettings& s = GameSettings::Current();
        s.SetHaptics(want.haptics);
        s.SetFrameRateCap(want.frameRateCap);
        s.SetMute(want.mute);
        eng::SaveWriter::Default().Flush();
        // Another run's defaults must not leak in: the next load alone decides.
        eng::Haptics::SetEnabled(!want.haptics);
        eng::Sound::SetMuted(!want.mute);
        // 45 is not a cap, so the check against the wanted rate can pass only if the load set it.
        eng::Application::targetFrameRate = 45;

        EXPECT_EQ(LoadFresh(), "");
        const GameSettings& got = GameSettings::Current();
        SCOPED_TRACE(got.ToJson());
        EXPECT_EQ(got, want);
        EXPECT_EQ(eng::Haptics::IsEnabled(), want.haptics);
        EXPECT_EQ(eng::Sound::IsMuted(), want.mute);
        // The enum's number is the frame rate itself, with 0 for uncapped.
        EXPECT_EQ(eng::Application::targetFrameRate, static_cast<int>(want.frameRateCap));
    }
    EXPECT_TRUE(Damaged(dir).empty());
}

TEST_F(SettingsFolder, FirstRunWritesTheDefaults) {
    EXPECT_EQ(LoadFresh(), "");
    EXPECT_EQ(GameSettings::Current(), GameSettings{});
    // Compared as exact text, so key order, spacing and the closing newline are all part of what
    // is checked.
    EXPECT_EQ(ReadText(File()), R"({"haptics":true,"frameRateCap":60,"mute":false})" "\n");
    EXPECT_EQ(eng::Application::targetFrameRate, 60);
}

TEST_F(SettingsFolder, MissingKeysKeepTheirDefaults) {
    // An unknown key is passed over and does not make the file damaged. Only mute differs from the
    // defaults afterwards.
    WriteText(File(), R"({"mute": true, "somethingNewer": [1, 2]})");
    EXPECT_EQ(LoadFresh(), "");
    EXPECT_EQ(GameSettings::Current(), (GameSettings{true, FrameRateCap::Fps60, true}));
    EXPECT_TRUE(Damaged(dir).empty());
}

TEST_F(SettingsFolder, DamagedFileIsKeptAsideAndTheDefaultsUsed) {
    // Covers text that does not parse, JSON that is not an object, values of the wrong type, and
    // numbers that are not a cap: 45 and 30.5 are refused although they are numbers.
    const char* cases[] = {
        "",
        "{\"haptics\": false,",
        "\x89PNG\r\n",
        "[false, 30, true]",
        R"({"haptics": "no"})",
        R"({"mute": 1})",
        R"({"frameRateCap": 45})",
        R"({"frameRateCap": 30.5})",
        R"({"frameRateCap": "30"})",
    };
    for (const std::string text : cases) {
        SCOPED_TRACE("file: " + text);
        // Leftovers from the previous round would spoil the count of one below, and a backup would
        // be used in place of the defaults.
        for (const auto& p : Damaged(dir)) fs::remove(p);
        fs::remove(GameSettings::FilePath().string() + ".bak");
        WriteText(File(), text);
        // The default is on, so starting from off shows that the defaults were applied and not
        // merely returned.
        eng::Haptics::SetEnabled(false);

        const std::string err = LoadFresh();
        EXPECT_EQ(GameSettings::Current(), GameSettings{});
        EXPECT_TRUE(eng::Haptics::IsEnabled());
        // Reported once, naming the file.
        const auto at = err.find("settings.json");
        EXPECT_NE(at, std::string::npos) << err;
        // One newline means one line of output, so the damage is not reported twice.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        const auto aside = Damaged(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadText(aside[0]), text) << "the damaged file must be kept as it was";
        // Pointer and size come from two separate reads of the same file. Both temporary strings
        // live until the whole expression ends, so the span stays valid during Check.
        EXPECT_EQ(GameSettings::Check(std::span(reinterpret_cast<const uint8_t*>(ReadText(File()).data()),
                                                ReadText(File()).size())),
                  "")
            << "the defaults replace it";
    }
}

TEST_F(SettingsFolder, DamagedFileFallsBackToTheBackup) {
    // Two saves, each flushed, so the first file exists before the second replaces it. The first
    // holds haptics on at 30; the second, with haptics off, pushes it into the backup.
    GameSettings::Current().SetFrameRateCap(FrameRateCap::Fps30);
    eng::SaveWriter::Default().Flush();
    GameSettings::Current().SetHaptics(false);  // the file before this one becomes the backup
    eng::SaveWriter::Default().Flush();
    WriteText(File(), "{garbage");

    const std::string err = LoadFresh();
    EXPECT_NE(err.find("settings.json"), std::string::npos) << err;
    // Haptics is on again because the backup is one save older than the file that was damaged. The
    // cap of 30 tells it from the defaults, which have 60.
    EXPECT_EQ(GameSettings::Current(), (GameSettings{true, FrameRateCap::Fps30, false}));
    EXPECT_EQ(Damaged(dir).size(), 1u);
}

// A FIFO in its place is in the crash tests, where a run that waits on it is killed.
TEST_F(SettingsFolder, MissingOrDamagedFileGivesWayToTheBackup) {
    // Differs from the defaults in all three fields, so falling back to them cannot pass for the
    // backup.
    const GameSettings kept{false, FrameRateCap::Uncapped, true};
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // what stands in the file's place
        const char* said;
    };
    // The expected text is matched as a prefix. The second one stops at "damaged-" because the
    // rest of that name varies.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "settings.json is missing; going on with the backup settings.json.bak\n"},
        {"not an object", [](const fs::path& p) { WriteText(p, "[true]"); },
         "settings.json cannot be read (expected an object); kept as settings.json.damaged-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the folder, including the file restored in the previous round, so that "missing"
        // needs to do nothing to be true.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        WriteText(dir / "settings.json.bak", kept.ToJson());
        c.make(File());
        const std::string err = LoadFresh();
        EXPECT_EQ(err.rfind(c.said, 0), 0u) << err;
        EXPECT_EQ(GameSettings::Current(), kept);
        EXPECT_EQ(eng::Sound::IsMuted(), true);
        const std::string restored = ReadText(File());
        // Parsed rather than compared as text: the values must come back, whatever the layout.
        EXPECT_EQ(GameSettings::Parse(std::vector<uint8_t>(restored.begin(), restored.end())), kept);
        // The next start reads the restored file without a word.
        EXPECT_EQ(LoadFresh(), "");
        EXPECT_EQ(GameSettings::Current(), kept);
    }
}

namespace {

// The settings part under a screen-space canvas, as the island includes it, driven by taps.
struct SettingsPanelTest : SettingsFolder {
    std::unique_ptr<eng::World> world;
    // Input for the coming frame, used once. Tap fills it and the world's onInput hook takes it.
    std::function<void()> next;

    void SetUp() override {
        SettingsFolder::SetUp();
        eng::SetAssetsRoot(ICE_SOURCE_DIR "/assets");
        eng::Input::Reset();
        // A fixed size keeps the layout, and so the tap positions, the same on each run.
        eng::Input::SetScreenSize({540, 960});
        world = std::make_unique<eng::World>();
        // BeginFrame runs before the action, so a press or release belongs to the frame about to
        // run. The exchange empties next before calling it, so an action cannot repeat in a later
        // frame.
        world->onInput = [this] {
            eng::Input::BeginFrame();
            if (next) std::exchange(next, nullptr)();
        };
    }
    void TearDown() override {
        // The world goes first, while the input, settings and folder its components may use are
        // still there.
        world.reset();
        eng::Input::Reset();
        SettingsFolder::TearDown();
    }
    // Not part of SetUp, because a test may need to save settings or change the frame rate before
    // the panel comes up.
    void Load() {
        eng::SceneLoader::LoadText(*world, R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}],
                                               "children": [{"include": "parts/settings.json"}]}]})",
                                   (eng::AssetsRoot() / "scenes/settings-test.json").string());
        world->RunFrames(2);
    }
    // Null when the path leads nowhere, so callers must check before using the result.
    template <class T> T* Get(const char* path) {
        eng::GameObject* go = world->Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Takes the parents into account: a button counts as hidden while its panel is closed. An
    // object that does not exist counts as hidden too.
    bool Shown(const char* path) {
        eng::GameObject* go = world->Find(path);
        return go && go->activeInHierarchy();
    }
    std::string Label(const char* button) {
        auto* t = Get<eng::Text>((std::string("/UI/Settings/Panel/") + button + "/Label").c_str());
        return t ? t->text : "<none>";
    }
    // Presses at the centre of the object in one frame and releases in the next, so the UI sees
    // both changes. The target must be visible. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void Tap(const char* path) {
        auto* rt = Get<eng::RectTransform>(path);
        ASSERT_NE(rt, nullptr) << path;
        ASSERT_TRUE(Shown(path)) << path;
        const eng::Vec2 at = rt->GetScreenRect().center();
        // The position is captured by value, as the action runs later, inside Frame.
        next = [at] {
            eng::Input::SetMousePosition(at);
            eng::Input::SetMouseButton(0, true);
        };
        world->Frame(1.0f / 60);
        next = [] { eng::Input::SetMouseButton(0, false); };
        world->Frame(1.0f / 60);
    }
};

}  // namespace

TEST_F(SettingsPanelTest, GearOpensAndClosesThePanel) {
    Load();
    EXPECT_TRUE(Shown("/UI/Settings/Gear"));
    EXPECT_FALSE(Shown("/UI/Settings/Panel"));
    Tap("/UI/Settings/Gear");
    EXPECT_TRUE(Shown("/UI/Settings/Panel"));
    Tap("/UI/Settings/Gear");
    EXPECT_FALSE(Shown("/UI/Settings/Panel"));
    Tap("/UI/Settings/Gear");
    // The panel's own button must close it as well as the gear, so it is opened once more for
    // this.
    Tap("/UI/Settings/Panel/Close");
    EXPECT_FALSE(Shown("/UI/Settings/Panel"));
}

TEST_F(SettingsPanelTest, TogglesReachHapticsFrameCapAndSound) {
    Load();
    auto& haptics = eng::Haptics::UseRecorder();
    auto& sound = eng::Sound::UseRecorder();
    Tap("/UI/Settings/Gear");
    EXPECT_EQ(Label("Haptics"), "Haptics: On");
    EXPECT_EQ(Label("FrameRate"), "Frame rate: 60");
    EXPECT_EQ(Label("Sound"), "Sound: On");
    EXPECT_EQ(eng::Application::targetFrameRate, 60);

    Tap("/UI/Settings/Panel/Haptics");
    EXPECT_EQ(Label("Haptics"), "Haptics: Off");
    EXPECT_FALSE(eng::Haptics::IsEnabled());
    // Called directly, not through the panel: the switch has to hold for whoever asks for haptics.
    eng::Haptics::PlaySingle(eng::HapticPreset::Success);
    eng::Haptics::StartContinuous(1, 1, 2);
    EXPECT_EQ(haptics.Count(eng::HapticRequest::Kind::Single) + haptics.Count(eng::HapticRequest::Kind::StartContinuous), 0u)
        << "haptics reached the device while switched off";

    struct Step {
        const char* label;
        int cap;
    };
    // The panel opened at 60, so three taps go full circle: uncapped (0), 30, and 60 again.
    for (const Step& s : {Step{"Frame rate: Uncapped", 0}, Step{"Frame rate: 30", 30}, Step{"Frame rate: 60", 60}}) {
        Tap("/UI/Settings/Panel/FrameRate");
        EXPECT_EQ(Label("FrameRate"), s.label);
        EXPECT_EQ(eng::Application::targetFrameRate, s.cap);
    }
    Tap("/UI/Settings/Panel/FrameRate");  // leaves it uncapped

    Tap("/UI/Settings/Panel/Sound");
    EXPECT_EQ(Label("Sound"), "Sound: Off");
    EXPECT_TRUE(eng::Sound::IsMuted());
    eng::Sound::Play("cube_stack");
    EXPECT_EQ(sound.Count("cube_stack"), 0u);

    // The next run starts with what the taps chose.
    eng::SaveWriter::Default().Flush();
    // This drops the settings in memory while the world and its panel live on, so the haptics tap
    // further down works on the reloaded ones.
    EXPECT_EQ(LoadFresh(), "");
    EXPECT_EQ(GameSettings::Current(), (GameSettings{false, FrameRateCap::Uncapped, true}));

    Tap("/UI/Settings/Panel/Haptics");
    EXPECT_TRUE(eng::Haptics::IsEnabled());
    eng::Haptics::PlaySingle(eng::HapticPreset::Success);
    // One in the whole test: the call made while haptics were off was neither sent nor kept for
    // later.
    EXPECT_EQ(haptics.Count(eng::HapticRequest::Kind::Single), 1u);
}

TEST_F(SettingsPanelTest, SavedChoicesWinOverStartUpDefaults) {
    // Saved from a temporary, then flushed and reset, so the panel's load has to get these values
    // from disk.
    GameSettings{false, FrameRateCap::Fps30, true}.Save();
    eng::SaveWriter::Default().Flush();
    GameSettings::Reset();
    // What a game manager sets on its own at start-up.
    eng::Application::targetFrameRate = 60;
    Load();
    // The saved 30 must replace the 60 set just before the load.
    EXPECT_EQ(eng::Application::targetFrameRate, 30);
    EXPECT_FALSE(eng::Haptics::IsEnabled());
    EXPECT_TRUE(eng::Sound::IsMuted());
    Tap("/UI/Settings/Gear");
    EXPECT_EQ(Label("Haptics"), "Haptics: Off");
    EXPECT_EQ(Label("FrameRate"), "Frame rate: 30");
    EXPECT_EQ(Label("Sound"), "Sound: Off");
    // The mute key flips the sound behind the panel's back; the next tap goes from what is heard.
    eng::Sound::SetMuted(false);
    Tap("/UI/Settings/Panel/Sound");
    // The saved mute is true while the sound is on. Flipping the saved value would leave the sound
    // on; flipping what Sound reports mutes it.
    EXPECT_TRUE(eng::Sound::IsMuted());
    EXPECT_EQ(Label("Sound"), "Sound: Off");
}
