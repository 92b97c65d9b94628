/*
 * Window events wait in a queue and are applied once a frame, front to back, to the engine's input
 * state. Held keys, held buttons and live pointers carry over between frames and filter out
 * repeats, while the changed lists last one frame and make a second change wait. An event refused
 * for that reason ends the frame's pass over the queue, so it and those behind it stay queued.
 * Axes and touches are published last, from the state the events left.
 */
#include "platform/InputRouter.h"

#include <algorithm>

namespace plat {

using eng::Input;
using eng::TouchPhase;
using eng::Vec2;

namespace {
template <class T, class V>
bool Contains(const std::vector<T>& v, const V& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

void InputRouter::SetStick(Vec2 raw) {
    // Radial dead zone, rescaled so the stick still reaches 1 at the rim.
    float len = glm::length(raw);
    // The early return also keeps a zero length out of the division below. A length of 0.59 gives
    // (0.59 - 0.18) / 0.82 = 0.5, and a corner at 1.41 is capped at 1.
    if (len < kStickDeadZone) {
        stick_ = {0, 0};
        return;
    }
    float k = std::min(1.0f, (len - kStickDeadZone) / (1 - kStickDeadZone));
    stick_ = raw / len * k;
}

// Input is not touched yet: the next ApplyFrame does the release before it reads the queue, so
// events pushed after this call still count.
void InputRouter::ReleaseAll() {
    queue_.clear();
    releasePending_ = true;
}

// A lifted pointer stays in the list until the next ApplyFrame so its last phase can be published;
// skipping it here makes its source count as up. The result points into the vector, so adding or
// erasing pointers invalidates it.
InputRouter::Pointer* InputRouter::Find(int64_t source) {
    for (auto& p : pointers_)
        if (p.source == source && p.phase != TouchPhase::Ended && p.phase != TouchPhase::Canceled) return &p;
    return nullptr;
}

bool InputRouter::Changed(int64_t source) const { return Contains(changedPointers_, source); }

bool InputRouter::Down(int64_t source, Vec2 p) {
    if (Find(source)) return true;  // already down: nothing to do
    const bool becomesPrimary = !hasPrimary_;
    // Button 0 may have changed through another pointer: if one finger lifts and a second lands in
    // the same frame, the second waits, or the release would be overwritten.
    if (Changed(source) || (becomesPrimary && changedButton_[0])) return false;
    // Pointers that ended this frame still hold their ids. With 0 and 2 in the list, the new one
    // gets 1.
    int id = 0;
    while (std::any_of(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.fingerId == id; })) id++;
    pointers_.push_back({source, id, p, TouchPhase::Began});
    changedPointers_.push_back(source);
    if (becomesPrimary) {
        primary_ = source;
        hasPrimary_ = true;
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, true);
        changedButton_[0] = true;
    }
    return true;
}

void InputRouter::Move(int64_t source, Vec2 p) {
    if (Pointer* q = Find(source)) {
        q->position = p;
        // A pointer that began this frame keeps Began, or its landing would never be published.
        if (q->phase == TouchPhase::Stationary) q->phase = TouchPhase::Moved;
    }
    // With no primary pointer the mouse still moves the position, as a hover; a finger that is not
    // primary never does.
    if (hasPrimary_ ? primary_ == source : source == kMouse) Input::SetMousePosition(p);
}

bool InputRouter::Up(int64_t source, Vec2 p, bool cancel) {
    Pointer* q = Find(source);
    // An unknown source counts as handled, since returning false would block the queue on this
    // event.
    if (!q) return true;
    if (Changed(source)) return false;
    q->position = p;
    q->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
    changedPointers_.push_back(source);
    if (hasPrimary_ && primary_ == source) {
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, false);
        changedButton_[0] = true;
        // Pointers still down do not inherit the role; the next one to go down takes it.
        hasPrimary_ = false;
    }
    return true;
}

bool InputRouter::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Key: {
            const bool held = Contains(heldKeys_, e.key);
            if (held == e.down) return true;
            if (Contains(changedKeys_, e.key)) return false;
            Input::SetKey(e.key, e.down);
            changedKeys_.push_back(e.key);
            if (e.down) heldKeys_.push_back(e.key);
            else std::erase(heldKeys_, e.key);
            return true;
        }
        case InputEvent::Kind::MouseButton:
            if (e.button == 0) return e.down ? Down(kMouse, e.position) : Up(kMouse, e.position, false);
            // Dropped here, because the number indexes three-element arrays below.
            if (e.button < 0 || e.button > 2) return true;
            if (held_[e.button] == e.down) return true;
            if (changedButton_[e.button]) return false;
            Input::SetMouseButton(e.button, e.down);
            held_[e.button] = e.down;
            changedButton_[e.button] = true;
            return true;
        case InputEvent::Kind::MouseMove: Move(kMouse, e.position); return true;
        case InputEvent::Kind::FingerDown: return Down(e.finger, e.position);
        case InputEvent::Kind::FingerMove: Move(e.finger, e.position); return true;
        case InputEvent::Kind::FingerUp: return Up(e.finger, e.position, false);
    }
    return true;
}

void InputRouter::ReleaseNow() {
    for (const std::string& k : heldKeys_) Input::SetKey(k, false);
    heldKeys_.clear();
    for (int b = 1; b < 3; b++)
        if (held_[b]) {
            Input::SetMouseButton(b, false);
            held_[b] = false;
        }
    for (auto& p : pointers_)
        if (p.phase != TouchPhase::Ended && p.phase != TouchPhase::Canceled) {
            // Cancelled rather than erased, so this frame's touches report the end and the next
            // ApplyFrame removes it.
            p.phase = TouchPhase::Canceled;
            changedPointers_.push_back(p.source);
        }
    if (hasPrimary_) {
        Input::SetMouseButton(0, false);
        changedButton_[0] = true;
        hasPrimary_ = false;
    }
    stick_ = {0, 0};
}

void InputRouter::UpdateAxes() {
    // The arrows only: letters are the development keys (A money, D save, S the sample's count), and a
    // player walking must never press one.
    auto key = [&](const char* name) { return static_cast<float>(Contains(heldKeys_, name)); };
    Vec2 k{key("Right") - key("Left"), key("Up") - key("Down")};
    // Diagonals are no faster than straight lines.
    if (glm::length(k) > 1) k = glm::normalize(k);
    // Keys replace the stick rather than add to it. Left with Right cancels to 0, which lets the
    // stick through.
    Input::SetAxes(glm::length(k) > 0 ? k : stick_);
}

void InputRouter::ApplyFrame() {
    changedKeys_.clear();
    changedPointers_.clear();
    std::fill(std::begin(changedButton_), std::end(changedButton_), false);
    // Ended pointers were published last frame and go first; the survivors then start as
    // Stationary until an event says otherwise.
    std::erase_if(pointers_, [](const Pointer& p) { return p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled; });
    for (auto& p : pointers_) p.phase = TouchPhase::Stationary;
    if (releasePending_) {
        ReleaseNow();
        releasePending_ = false;
    }
    while (!queue_.empty() && Apply(queue_.front())) queue_.pop_front();
    UpdateAxes();
    std::vector<eng::Touch> touches;
    touches.reserve(pointers_.size());
    for (const auto& p : pointers_) touches.push_back({p.fingerId, p.position, p.phase});
    Input::SetTouches(std::move(touches));
    Input::SetScreenSize(screen_);
}

}  // namespace plat
