#include "engine/Joystick.h"

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace eng {

void Joystick::Awake() { current = this; }

void Joystick::OnDisable() { Release(); }

float Joystick::ScreenScale() {
    return Canvas::ScaleFactor(Input::screenSize(), Vec2(540, 960));
}

float Joystick::Snap(float v, bool snap) const {
    if (!snap || v == 0) return v;
    return v > 0 ? 1.0f : -1.0f;
}

// A finger that lifted this frame reads zero at once: the physics steps of the frame run before
// this frame's Update notices the lift, and must not move the player one more step.
Vec2 Joystick::HeldInput() const { return Input::GetMouseButton(0) ? input_ : Vec2(0, 0); }

float Joystick::Horizontal() const {
    if (axisOptions == AxisOptions::Vertical) return 0;
    float v = held_ ? HeldInput().x : Input::keyboardAxes().x;
    return std::clamp(Snap(std::abs(v) < deadZone ? 0 : v, snapX), -1.0f, 1.0f);
}

float Joystick::Vertical() const {
    if (axisOptions == AxisOptions::Horizontal) return 0;
    float v = held_ ? HeldInput().y : Input::keyboardAxes().y;
    return std::clamp(Snap(std::abs(v) < deadZone ? 0 : v, snapY), -1.0f, 1.0f);
}

void Joystick::Release() {
    held_ = false;
    input_ = {0, 0};
    releasedUntilLift_ = Input::GetMouseButton(0);
}

void Joystick::Update() {
    bool down = Input::GetMouseButton(0);
    if (!down) {
        held_ = false;
        releasedUntilLift_ = false;
        input_ = {0, 0};
        return;
    }
    if (releasedUntilLift_) return;
    Vec2 p = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        // A press the UI took (a button under it) never moves the player.
        if (Input::pointerConsumed()) {
            releasedUntilLift_ = true;
            return;
        }
        held_ = true;
        center_ = p;
    }
    if (!held_) return;
    Vec2 d = (p - center_) / (radius * ScreenScale());
    float len = glm::length(d);
    if (len > 1) d /= len;
    input_ = d;
}

}  // namespace eng
