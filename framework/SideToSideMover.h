// Lane steering: dragging across the screen slides a model along its parent's x axis, relative to
// where it was when the finger went down; a drag over the whole screen width crosses the whole lane.
#pragma once
#include "engine/GameObject.h"

namespace Quarn::Genericsystems::Control {

class SideMover : public eng::Component {
public:
    eng::Ref<eng::Transform> model;
    float speed = 1;
    float _roadWidth = 3;  // half-width: the model's local x stays in [-_roadWidth, _roadWidth]
    float _inputStartX = 0;
    float _modelStartX = 0;
    float _screenWidth = 0;  // read once when the scene starts
    bool disableMovement = false;

    void Start() override;
    void Update() override;
    void EnableMovement();
    void DisableMovement() { disableMovement = true; }

    template <class F> static void Reflect(F& f) {
        f.Required("model", &SideMover::model);
        f("speed", &SideMover::speed);
        f("_roadWidth", &SideMover::_roadWidth);
        f("_inputStartX", &SideMover::_inputStartX);
        f("_modelStartX", &SideMover::_modelStartX);
        f("_screenWidth", &SideMover::_screenWidth);
        f("disableMovement", &SideMover::disableMovement);
        f.Method("EnableMovement", &SideMover::EnableMovement);
        f.Method("DisableMovement", &SideMover::DisableMovement);
    }

private:
    void BeginDrag();
};

}  // namespace Quarn::Genericsystems::Control
