// Drives a world the way a player does: joystick axes, taps on buttons and keys, frame by frame.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "island/player/PlayerController.h"
#include "tests/common/IslandWorld.h"

namespace minetest {

constexpr float kDt = 1.0f / 60;

class PlayerDriver {
public:
    islandtest::PlayerInput input;
    eng::World* world = nullptr;

    void Hook(eng::World& w) {
        world = &w;
        w.onInput = [this] {
            eng::Input::BeginFrame();
            eng::Input::SetAxes(input.axes);
            eng::Input::SetMousePosition(input.pointerAt);
            eng::Input::SetMouseButton(0, input.pointer);
            for (const char* k : {"A", "D"})
                eng::Input::SetKey(k, std::find(input.keys.begin(), input.keys.end(), k) != input.keys.end());
        };
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) world->Frame(kDt);
    }
    int FramesUntil(const std::function<bool()>& done, int limit = 1200) {
        return islandtest::RunUntil(*world, kDt, done, limit);
    }
    static PlayerController* player() { return PlayerController::instance.Get(); }
    static eng::Vec3 PlayerPosition() { return player()->pTrigger->transform()->position(); }
    // Steers straight at `target` (on the ground) until within `within`, then lets go of the stick
    // and waits until the player stands still. False if it never got there.
    bool WalkTo(eng::Vec3 target, float within = 0.25f, int limit = 1200) {
        int n = 0;
        for (; n < limit && !islandtest::StickTowards(PlayerPosition(), target, within, input.axes); n++)
            world->Frame(kDt);
        input.axes = {0, 0};
        FramesUntil([] { return player()->joystick->charSpeedForAnim <= 0; }, 10);
        Frames(2);
        return n < limit;
    }
    // Pointer down on a button's rect for a frame, then up: a tap.
    void Tap(eng::GameObject* button) {
        auto* rect = button->GetComponent<eng::RectTransform>();
        input.pointerAt = rect->GetScreenRect().center();
        input.pointer = true;
        Frames(1);
        input.pointer = false;
        Frames(1);
    }
    void Press(const char* key) {
        input.keys = {key};
        Frames(1);
        input.keys.clear();
        Frames(1);
    }
};

}  // namespace minetest
