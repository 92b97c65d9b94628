/*
 * Turns writes into per-frame edges: a key or button counts as gone down or up only when its held
 * state changes, and BeginFrame drops those edges while the held state stays.
 */
#include "engine/Input.h"

namespace eng {

void Input::BeginFrame() {
    down_.clear();
    up_.clear();
    for (int i = 0; i < 3; i++) mouseDown_[i] = mouseUp_[i] = false;
    pointerConsumed_ = false;
    // A touch that nobody rewrites ages here: began or moved becomes stationary, and an ended or
    // canceled one is dropped after being readable for its frame.
    for (auto& t : touches_)
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
}

void Input::SetKey(const std::string& name, bool down) {
    if (down) {
        if (held_.insert(name).second) down_.insert(name);
    } else if (held_.erase(name)) {
        up_.insert(name);
    }
}

void Input::SetMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (down && !mouseHeld_[b]) mouseDown_[b] = true;
    if (!down && mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_[b] = down;
}

void Input::Reset() {
    held_.clear();
    down_.clear();
    up_.clear();
    for (int i = 0; i < 3; i++) mouseHeld_[i] = mouseDown_[i] = mouseUp_[i] = false;
    touches_.clear();
    axes_ = {0, 0};
    mouse_ = {0, 0};
    pointerConsumed_ = false;
}

}  // namespace eng
