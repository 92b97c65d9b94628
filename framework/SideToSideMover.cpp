#include "framework/SideToSideMover.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Reflect.h"

namespace Quarn::Genericsystems::Control {

void SideMover::Start() { _screenWidth = eng::Input::screenSize().x; }

void SideMover::Update() {
    if (disableMovement) return;
    if (eng::Input::GetMouseButtonDown(0)) BeginDrag();
    if (eng::Input::GetMouseButton(0)) {
        // A screen of no width (a window not shown yet) counts as no drag rather than a NaN lane position.
        float share = _screenWidth > 0 ? (_inputStartX - eng::Input::mousePosition().x) / _screenWidth : 0.0f;
        float x = _modelStartX + speed * (share * -2) * _roadWidth;
        float w = std::abs(_roadWidth);
        model->localPosition.x = std::clamp(x, -w, w);
    }
}

void SideMover::EnableMovement() {
    disableMovement = false;
    BeginDrag();
}

void SideMover::BeginDrag() {
    _inputStartX = eng::Input::mousePosition().x;
    _modelStartX = model->localPosition.x;
}

}  // namespace Quarn::Genericsystems::Control
