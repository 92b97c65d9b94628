// Keyboard, mouse and touch state for the current frame. The platform (or a scripted input file,
// or the headless runner) writes it in step 1 of the frame; game code only reads it.
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};  // screen pixels, origin bottom left (as game code expects)
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Keys by their SDL names: "A", "D", "Left", "Space", "Keypad 0", "Escape".
    static bool GetKey(const std::string& name) { return held_.count(name) > 0; }
    static bool GetKeyDown(const std::string& name) { return down_.count(name) > 0; }
    static bool GetKeyUp(const std::string& name) { return up_.count(name) > 0; }
    // Mouse buttons 0 left, 1 right, 2 middle. A single touch also drives button 0.
    static bool GetMouseButton(int b) { return b >= 0 && b < 3 && mouseHeld_[b]; }
    static bool GetMouseButtonDown(int b) { return b >= 0 && b < 3 && mouseDown_[b]; }
    static bool GetMouseButtonUp(int b) { return b >= 0 && b < 3 && mouseUp_[b]; }
    static Vec2 mousePosition() { return mouse_; }
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const Touch& GetTouch(int i) { return touches_.at(static_cast<size_t>(i)); }
    static const std::vector<Touch>& touches() { return touches_; }
    // Joystick-like axes from the keyboard (the arrow keys) or a controller stick, each in [-1, 1].
    static Vec2 keyboardAxes() { return axes_; }
    // Screen size in pixels the pointer coordinates refer to.
    static Vec2 screenSize() { return screen_; }

    // ---- writers (platform, input scripts, tests) ----
    // Clears the went-down/went-up flags; call at the start of each frame's input step.
    static void BeginFrame();
    static void SetKey(const std::string& name, bool down);
    static void SetMouseButton(int b, bool down);
    static void SetMousePosition(Vec2 p) { mouse_ = p; }
    static void SetTouches(std::vector<Touch> t) { touches_ = std::move(t); }
    static void SetAxes(Vec2 a) { axes_ = a; }
    static void SetScreenSize(Vec2 s) { screen_ = s; }
    static void Reset();
    // A pointer press the UI took (a button under it): the joystick must not also see it.
    static void ConsumePointer() { pointerConsumed_ = true; }
    static bool pointerConsumed() { return pointerConsumed_; }

private:
    static inline std::unordered_set<std::string> held_, down_, up_;
    static inline bool mouseHeld_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
    static inline Vec2 mouse_{0, 0};
    static inline Vec2 axes_{0, 0};
    static inline Vec2 screen_{540, 960};
    static inline std::vector<Touch> touches_;
    static inline bool pointerConsumed_ = false;
};

}  // namespace eng
