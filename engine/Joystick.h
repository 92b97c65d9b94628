// The floating on-screen joystick: it appears where the primary pointer goes down, reports two axes
// in [-1, 1] while the pointer is held, and hides and releases when the pointer lifts or when code
// releases it. Keyboard / controller axes (Input::keyboardAxes) drive the same axes when no pointer is held.
#pragma once
#include <array>
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
constexpr auto EnumValues(AxisOptions) { return std::array{AxisOptions::Both, AxisOptions::Horizontal, AxisOptions::Vertical}; }

class Joystick : public Component {
public:
    // Scene settings.
    float handleRange = 1;     // knob travel as a fraction of the radius
    float deadZone = 0.05f;    // inputs below this magnitude read as 0
    float radius = 80;         // screen pixels at the 540x960 reference size
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;        // snap each axis to -1, 0 or 1
    bool snapY = false;

    float Horizontal() const;
    float Vertical() const;
    Vec2 Direction() const { return {Horizontal(), Vertical()}; }

    // Drops the input to zero as if the finger were lifted; it comes back with the next press.
    void Release();

    // What the renderer draws: shown while a pointer holds it.
    bool visible() const { return held_; }
    Vec2 center() const { return center_; }  // screen pixels, origin bottom left
    Vec2 knob() const { return center_ + input_ * radius * handleRange * ScreenScale(); }

    static inline Ref<Joystick> current;  // the one the renderer draws

    void Awake() override;
    void OnDisable() override;
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("handleRange", &Joystick::handleRange);
        f("deadZone", &Joystick::deadZone);
        f("radius", &Joystick::radius);
        f("axisOptions", &Joystick::axisOptions);
        f("snapX", &Joystick::snapX);
        f("snapY", &Joystick::snapY);
    }

private:
    float Snap(float v, bool snap) const;
    Vec2 HeldInput() const;
    static float ScreenScale();
    bool held_ = false;
    bool releasedUntilLift_ = false;
    Vec2 center_{0, 0};
    Vec2 input_{0, 0};
};

}  // namespace eng
