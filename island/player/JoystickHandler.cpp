#include "island/player/JoystickHandler.h"

#include "engine/Reflect.h"
#include "island/player/PlayerController.h"
#include "island/player/PlayerTrigger.h"

namespace {
// The usual vector-equality tolerance: a squared distance below 1e-10.
bool IsZero(const eng::Vec3& v) { return glm::dot(v, v) < 1e-10f; }
}  // namespace

void JoystickHandler::EnableJoystick() {
    disableMovement = false;
    _joystick->SetEnabled(true);
}

void JoystickHandler::DisableJoystick() {
    disableMovement = true;
    // The body keeps its velocity: only the input goes, as if the finger were lifted.
    _joystick->Release();
    _joystick->SetEnabled(false);
}

void JoystickHandler::SetJoystickObject(eng::Transform* root) {
    charRoot = root;
    EnableJoystick();
}

void JoystickHandler::FixedUpdate() {
    if (disableMovement) return;
    const float v = _joystick->Vertical();
    const float h = _joystick->Horizontal();
    // World axes whatever the camera's heading; not normalised, so half a push is half speed.
    direction = eng::Vec3(0, 0, 1) * v + eng::Vec3(1, 0, 0) * h;
    if (IsZero(direction)) {
        playerTrigger->UpdateVelocity(direction);
        charSpeedForAnim = 0;
    } else {
        charSpeedForAnim = 1;
        playerTrigger->UpdateVelocity(direction);
        if (charRoot) charRoot->SetRotation(eng::LookRotation(direction));
    }
    if (auto* pc = PlayerController::instance.Get()) pc->playerAnimController->CheckSpeed(charSpeedForAnim);
}
