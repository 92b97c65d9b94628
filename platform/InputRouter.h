// Turns window events into eng::Input, without knowing SDL (the web backend feeds it the same
// events). Events queue up between frames; each frame's input step applies them in order.
//
// Rules the game relies on:
//  - Mouse and touch both drive "the pointer": mouse button 0 and Input::mousePosition follow the
//    first pointer that went down (the mouse, or the first finger), which is what the joystick and
//    the UI read. Every pointer held is also a Touch; the mouse is a single touch.
//  - A press and its release never land in the same frame: a tap shorter than a frame still shows
//    as went-down in one frame and went-up in the next. The rest of the queue waits a frame too,
//    so events keep their order.
//  - The arrow keys, or a controller's left stick, give Input::keyboardAxes (length at most 1); no
//    letter walks, so the development keys never move the player.
//  - Losing focus lets go of everything: no key stays held while the player is elsewhere.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace plat {

struct InputEvent {
    enum class Kind : uint8_t { Key, MouseButton, MouseMove, FingerDown, FingerMove, FingerUp };
    Kind kind = Kind::Key;
    std::string key;      // Key: the SDL key name
    bool down = false;    // Key, MouseButton
    int button = 0;       // MouseButton: 0 left, 1 right, 2 middle
    int64_t finger = 0;   // Finger*: the device's finger id
    eng::Vec2 position{0, 0};  // pixels, origin bottom left
};

class InputRouter {
public:
    void Push(InputEvent e) { queue_.push_back(std::move(e)); }
    // The controller's left stick, already in [-1, 1] with y up (dead zone applied here).
    void SetStick(eng::Vec2 raw);
    void SetScreenSize(eng::Vec2 pixels) { screen_ = pixels; }
    // Focus lost: keys up, pointers cancelled, the queue dropped.
    void ReleaseAll();

    // The frame's input step, right after eng::Input::BeginFrame: applies the queued events.
    void ApplyFrame();

    size_t pending() const { return queue_.size(); }
    static constexpr float kStickDeadZone = 0.18f;

private:
    struct Pointer {
        int64_t source;  // kMouse or a finger id
        int fingerId;    // the Touch's id: the lowest free number
        eng::Vec2 position;
        eng::TouchPhase phase;
    };
    static constexpr int64_t kMouse = INT64_MIN;

    bool Apply(const InputEvent& e);  // false: it must wait for the next frame
    Pointer* Find(int64_t source);
    bool Changed(int64_t source) const;
    bool Down(int64_t source, eng::Vec2 p);
    void Move(int64_t source, eng::Vec2 p);
    bool Up(int64_t source, eng::Vec2 p, bool cancel);
    void ReleaseNow();
    void UpdateAxes();

    std::deque<InputEvent> queue_;
    std::vector<std::string> heldKeys_;
    bool releasePending_ = false;
    std::vector<Pointer> pointers_;
    std::vector<std::string> changedKeys_;   // keys that changed this frame
    std::vector<int64_t> changedPointers_;   // pointers that went down or up this frame
    bool changedButton_[3] = {};
    bool held_[3] = {};
    int64_t primary_ = 0;  // the pointer driving button 0
    bool hasPrimary_ = false;
    eng::Vec2 stick_{0, 0};
    eng::Vec2 screen_{540, 960};
};

}  // namespace plat
