// Scripted input (--input FILE): a headless run or a demo driven as a person would drive it.
//
//   # one event per line; times in seconds since start, never decreasing
//   0.0  stick 0 1            joystick axes, held until the next stick line
//   1.5  key Left down        keys by their SDL names ("A", "Left", "Keypad 0")
//   2.0  key Left up
//   2.5  press Space          down this frame, up the next
//   3.0  pointer down 270 480 screen pixels of a 540x960 screen, origin top left
//   3.2  pointer move 300 480
//   3.4  pointer up
//   4.0  tap 270 900          pointer down this frame, up the next
//   9.0  quit
//
// The stick goes to Input::SetAxes, the value game code reads as Input::keyboardAxes() (the joystick
// falls back to it when no finger drives it). The pointer is touch 0 and mouse button 0 at once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace eng {

// "file:line: expected ..., found ..." (a short, escaped prefix of the line).
struct InputScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class InputScript {
public:
    enum class Kind : uint8_t { Stick, KeyDown, KeyUp, Press, PointerDown, PointerMove, PointerUp, Tap, Quit };
    // Small, so a script's memory follows its events rather than its text.
    struct Event {
        double time = 0;
        Vec2 value{0, 0};  // Stick axes, or pointer position in script pixels (origin top left)
        int line = 0;
        uint16_t keyIndex = 0;  // Key*, Press: into keyNames()
        Kind kind = Kind::Quit;
    };
    // The screen the script's pixels refer to; they are scaled to Input::screenSize().
    static constexpr float kWidth = 540, kHeight = 960;

    // A line longer than this is no script line (and is never copied whole into a message).
    static constexpr size_t kMaxLine = 4096;

    // Throws InputScriptError on the first malformed line. Key names are the window's (KeyNames.h).
    static InputScript Parse(std::string_view text, const std::string& fileName);
    // Reads a regular file line by line; a folder, a FIFO or a device is an error, never a wait.
    static InputScript Load(const std::filesystem::path& file);

    const std::vector<Event>& events() const { return events_; }
    const std::string& key(const Event& e) const { return keyNames_[e.keyIndex]; }

    // Step 1 of a frame whose game time is `now`: releases last frame's presses and taps, then plays
    // every event due by `now`. A key or the pointer changes at most once a frame, so a press is always
    // seen for a frame; a later change of it waits for the next frame. Call after Input::BeginFrame.
    void Apply(double now);
    bool quitRequested() const { return quit_; }
    bool done() const { return next_ >= events_.size() && releaseKeys_.empty() && !releasePointer_; }

private:
    class Builder;
    std::vector<Event> events_;
    std::vector<std::string> keyNames_;  // each distinct key the script names, once
    size_t next_ = 0;
    std::vector<std::string> releaseKeys_;
    bool releasePointer_ = false;
    bool quit_ = false;
    bool holdStick_ = false;  // once a stick line has played, the script owns the axes
    Vec2 stick_{0, 0};
};

}  // namespace eng
