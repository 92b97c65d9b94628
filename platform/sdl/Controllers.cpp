/*
 * Keeps the open SDL game controllers in one list, which holds their handles until a removal or
 * CloseAll closes them.
 */
#include "platform/sdl/Controllers.h"

#include <SDL.h>

#include <algorithm>

namespace plat {

Controllers::~Controllers() { CloseAll(); }

void Controllers::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // SDL returns the same pointer for a controller that is already open, so the check keeps it
    // listed once.
    if (std::find(list_.begin(), list_.end(), c) == list_.end()) list_.push_back(c);
}

// Removal goes by instance id, not the device index that Open takes; an unknown id changes
// nothing.
void Controllers::Close(int instanceId) {
    std::erase_if(list_, [&](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) return false;
        SDL_GameControllerClose(c);
        return true;
    });
}

void Controllers::CloseAll() {
    for (auto* c : list_) SDL_GameControllerClose(c);
    list_.clear();
}

void Controllers::LeftStick(float& x, float& y) const {
    x = y = 0;
    if (list_.empty()) return;
    auto axis = [&](SDL_GameControllerAxis a) {
        // -32768 / 32767 falls just below -1, hence the lower clamp.
        return std::max(-1.0f, static_cast<float>(SDL_GameControllerGetAxis(list_.front(), a)) / 32767.0f);
    };
    x = axis(SDL_CONTROLLER_AXIS_LEFTX);
    y = -axis(SDL_CONTROLLER_AXIS_LEFTY);  // SDL's y grows downwards
}

}  // namespace plat
