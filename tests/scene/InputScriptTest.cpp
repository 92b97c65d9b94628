// Input scripts: the format, each malformed line, and playback into Input frame by frame.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace eng;
using Kind = InputScript::Kind;
namespace fs = std::filesystem;

// The text packs the awkward parts of the format into eleven lines that give nine events:
// comments, a blank line, padding, a carriage return, key names with a space and two events at the
// same time. Equal times are legal; a step back in time is the error.
TEST(InputScriptParse, EveryCommandWithCommentsAndNamesWithSpaces) {
    InputScript s = InputScript::Parse(
        "# a demo\n"
        "\n"
        "0     stick 0 1      # forward\n"
        "0.5   key Keypad 0 down\n"
        "0.5   key Keypad 0 up\r\n"
        "1     press Left Shift\n"
        "1.25  pointer down 270 480\n"
        "1.5   pointer move 300.5 10\n"
        "1.5   pointer up\n"
        "2     tap 0 960\n"
        "9     quit\n",
        "demo.txt");
    const auto& e = s.events();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].kind, Kind::Stick);
    EXPECT_EQ(e[0].value, Vec2(0, 1));
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].kind, Kind::KeyDown);
    // The last word of a key line is the action and what stands before it is the name, so "Keypad
    // 0 down" gives the name "Keypad 0".
    EXPECT_EQ(s.key(e[1]), "Keypad 0");
    // This script line ends in \r\n, so the carriage return must be gone before the last word is
    // compared with "up".
    EXPECT_EQ(e[2].kind, Kind::KeyUp);
    EXPECT_EQ(e[3].kind, Kind::Press);
    EXPECT_EQ(s.key(e[3]), "Left Shift");
    EXPECT_EQ(e[4].kind, Kind::PointerDown);
    EXPECT_DOUBLE_EQ(e[4].time, 1.25);
    // Pointer coordinates stay as written, with the origin at the top left; the flip and the
    // scaling to the screen come at playback.
    EXPECT_EQ(e[5].value, Vec2(300.5f, 10));
    EXPECT_EQ(e[6].kind, Kind::PointerUp);
    EXPECT_EQ(e[7].kind, Kind::Tap);
    EXPECT_EQ(e[8].kind, Kind::Quit);
    EXPECT_EQ(e[8].line, 11);
}

// Every text must make Parse throw. The expected message is matched as a prefix, so a case can
// leave out the tail that quotes the line.
TEST(InputScriptParse, MalformedLinesNameFileLineAndExpectation) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Some faults break a rule between events rather than the form of one line: times may not run
    // backwards, and a key or the pointer must go down before it goes up and up before it goes
    // down again. A case that needs a good first line therefore expects in.txt:2.
    const Case cases[] = {
        {"x stick 0 0", "in.txt:1: expected a time in seconds at the start of the line, found \"x stick 0 0\""},
        {"nan quit", "in.txt:1: expected a time in seconds"},
        {"-1 quit", "in.txt:1: expected a time of 0 seconds or more"},
        {"2 stick 0 0\n1 stick 0 0", "in.txt:2: expected a time not before the previous event's 2"},
        {"0", "in.txt:1: expected a command after the time"},
        {"# c\n\n0 jump", "in.txt:3: expected a command after the time: stick, key, press, pointer, tap or quit, found \"0 jump\""},
        {"0 stick 1", "in.txt:1: expected stick X Y with both axes from -1 to 1"},
        {"0 stick 0 1.5", "in.txt:1: expected stick X Y with both axes from -1 to 1"},
        {"0 stick a b", "in.txt:1: expected stick X Y"},
        {"0 key A", "in.txt:1: expected key NAME down or key NAME up"},
        {"0 key A sideways", "in.txt:1: expected key NAME down or key NAME up"},
        {"0 key A up", "in.txt:1: expected key A down before it goes up"},
        {"0 key A down\n1 key A down", "in.txt:2: expected key A up before it goes down again"},
        {"0 key A down\n1 press A", "in.txt:2: expected key A up before it is pressed"},
        {"0 press", "in.txt:1: expected press NAME"},
        {"0 pointer", "in.txt:1: expected pointer down X Y, pointer move X Y or pointer up"},
        {"0 pointer down 10", "in.txt:1: expected X Y screen pixels (0..540, 0..960, origin top left)"},
        {"0 pointer down 541 10", "in.txt:1: expected X Y screen pixels"},
        {"0 pointer move 10 -1", "in.txt:1: expected X Y screen pixels"},
        {"0 pointer down 1 1\n0 pointer down 1 1", "in.txt:2: expected pointer up before the next pointer down"},
        {"0 pointer up", "in.txt:1: expected pointer down before pointer up"},
        {"0 pointer down 1 1\n0 pointer up now", "in.txt:2: expected pointer up with nothing after it"},
        {"0 pointer down 1 1\n1 tap 5 5", "in.txt:2: expected pointer up before a tap"},
        {"0 tap 5", "in.txt:1: expected X Y screen pixels"},
        {"0 quit now", "in.txt:1: expected quit with nothing after it"},
        // Key names the window never gives did nothing at all.
        {"0 press a", "in.txt:1: expected a key name as the window gives it, such as A, Space, Left or Keypad 0 (did you mean \"A\"?), found \"0 press a\""},
        {"0 press Spcae", "in.txt:1: expected a key name as the window gives it, such as A, Space, Left or Keypad 0 (did you mean \"Space\"?)"},
        {"0 key left shift down", "in.txt:1: expected a key name as the window gives it, such as A, Space, Left or Keypad 0 (did you mean \"Left Shift\"?)"},
        {"0 press Jump", "in.txt:1: expected a key name as the window gives it, such as A, Space, Left or Keypad 0, found"},
        // What the line holds is quoted escaped: no control byte reaches the terminal.
        {"0 press \x1b[2J", "in.txt:1: expected a key name as the window gives it, such as A, Space, Left or Keypad 0, found \"0 press \\x1b[2J\""},
    };
    for (const Case& c : cases) {
        try {
            InputScript::Parse(c.text, "in.txt");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << "got:  " << e.what() << "\nwant: " << c.message;
        }
    }
    EXPECT_THROW(InputScript::Load("/nonexistent/in.txt"), InputScriptError);
}

// Files that are no script: a folder played nothing, a FIFO hung the start, a 10 MB line was echoed
// whole. Each is an error naming the file (and the line), short enough to read.
TEST(InputScriptLoad, WhatIsNoScriptIsAShortError) {
    const fs::path dir = fs::path(testing::TempDir()) / ("ice-input-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // reads it. Its second line holds 10 << 20 = 10485760 letters, far past the limit of 4096.
    std::ofstream(dir / "long.txt") << "0 press A\n0.5 press " << std::string(10 << 20, 'B') << "\n1 quit\n";
    std::ofstream(dir / "tail.txt") << "0 press A\n1 quit";  // no newline at the end
    struct Case {
        fs::path file;
        std::string message;
    };
    const Case cases[] = {
        {dir / "folder", (dir / "folder").string() + ": cannot be read: expected an input script there (not a regular file (a folder))"},
        {dir / "fifo", (dir / "fifo").string() + ": cannot be read: expected an input script there (not a regular file (a FIFO))"},
        {"/dev/zero", "/dev/zero: cannot be read: expected an input script there (not a regular file (a character device))"},
        {dir / "long.txt", (dir / "long.txt").string() + ":2: expected a line of at most 4096 characters, found \"0.5 press BBBB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            InputScript::Load(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const InputScriptError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.find(c.message), 0u) << msg.substr(0, 300);
            // The limit covers the folder's path as well as the quoted text, so the 10 MB line has
            // to be cut short.
            EXPECT_LT(msg.size(), 300u);
        }
    }
    InputScript tail = InputScript::Load(dir / "tail.txt");
    ASSERT_EQ(tail.events().size(), 2u);
    EXPECT_EQ(tail.events()[1].line, 2);
    EXPECT_EQ(tail.events()[1].kind, Kind::Quit);
    fs::remove_all(dir);
}

namespace {

// Plays a script into Input in each frame's input step, as the app does.
struct Playback : ::testing::Test {
    World world;
    InputScript script;
    void SetUp() override {
        // Input keeps its state in statics, so keys left down by another test would leak into this
        // one.
        Input::Reset();
        // This is the size script coordinates are written in, so pixels map one to one and only y
        // is flipped.
        Input::SetScreenSize({540, 960});
        // The hook captures the fixture and not a copy of the script, so a script that Use assigns
        // later is the one played.
        world.onInput = [this] {
            // The input frame opens before the script's events go in, so the downs and ups they
            // cause belong to this frame and can be read after world.Frame returns.
            Input::BeginFrame();
            script.Apply(Time::time());
        };
    }
    void TearDown() override { Input::Reset(); }
    void Use(const char* text) { script = InputScript::Parse(text, "t.txt"); }
};

}  // namespace

TEST_F(Playback, StickHoldsUntilTheNextStickLine) {
    Use("0 stick 0.5 -1\n1 stick 0 0\n");
    world.Frame(1 / 60.0f);
    EXPECT_EQ(Input::keyboardAxes(), Vec2(0.5f, -1));
    // The script must write its stick value again in later frames, not just when the line falls
    // due, or this zero would stand.
    Input::SetAxes({0, 0});  // as a window's keyboard does every frame
    world.RunFrames(58);
    EXPECT_EQ(Input::keyboardAxes(), Vec2(0.5f, -1)) << "held through frame 59, still before 1 s";
    world.Frame(1 / 60.0f);
    EXPECT_EQ(Input::keyboardAxes(), Vec2(0, 0)) << "frame 60 reaches 1 s";
}

TEST_F(Playback, PressIsDownForOneFrameAndKeysHoldBetweenDownAndUp) {
    Use("0 press Space\n0 key A down\n0.05 key A up\n");
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKey("A"));
    world.Frame(1 / 60.0f);
    // No script line lets Space go; press releases it by itself one frame later.
    EXPECT_FALSE(Input::GetKey("Space"));
    EXPECT_TRUE(Input::GetKeyUp("Space"));
    EXPECT_TRUE(Input::GetKey("A"));
    EXPECT_FALSE(Input::GetKeyDown("A"));
    // The third frame stands at 3/60 = 0.05 s, the time of the up line, which must count as
    // reached.
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyUp("A"));
}

// The three lines are all due at 0 s but hold four changes of A, since a press is a down and an
// up. One change goes out per frame, so playback takes four frames.
TEST_F(Playback, ChangesOfOneKeyInOneFrameAreSpreadOverFrames) {
    // Down and up at the same moment: the press must still be seen.
    Use("0 key A down\n0 key A up\n0 press A\n");
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyDown("A"));
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyUp("A"));
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyDown("A"));
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetKeyUp("A"));
    EXPECT_TRUE(script.done());
}

TEST_F(Playback, TapIsTouchAndMouseWithTheOriginAtTheBottomLeft) {
    Use("0 tap 100 900\n");
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // A y of 900 from the top is 960 - 900 = 60 from the bottom.
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 60));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(100, 60));
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    world.Frame(1 / 60.0f);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Playback, PointerDragScalesToTheScreenSize) {
    Input::SetScreenSize({1080, 1920});
    Use("0 pointer down 270 480\n0 pointer move 540 0\n0.1 pointer up\n");
    world.Frame(1 / 60.0f);
    // The screen is twice the script's 540 by 960, so x is 270 * 2 = 540 and y is (960 - 480) * 2
    // = 960.
    EXPECT_EQ(Input::mousePosition(), Vec2(540, 960));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began) << "the move waits a frame so the press is seen";
    world.Frame(1 / 60.0f);
    EXPECT_EQ(Input::mousePosition(), Vec2(1080, 1920));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(Input::GetMouseButton(0));
    world.RunFrames(4);  // frame 6 reaches 0.1 s
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(Playback, QuitStopsPlayback) {
    Use("0.5 quit\n0.5 press A\n");
    world.RunFrames(29);
    EXPECT_FALSE(script.quitRequested());
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(script.quitRequested());
    world.Frame(1 / 60.0f);
    // The press has the same time as the quit but stands after it, so it must stay unplayed.
    EXPECT_FALSE(Input::GetKey("A"));
}
