// The player as the island scene wires it, for test scenes: the body with its physics, movement,
// joystick and stack, and the character from the game's own part "parts/player.json". A test
// scene supplies the objects it points at: the counters "/Speed" and "/Storage", the joystick
// "/Joystick" and the stack's MAX marker "/Canvas/Max". Scenes differ only in the numbers here.
#pragma once
#include <sstream>
#include <string>

namespace islandtest {

struct PlayerRig {
    float x = 0, z = 0;      // where the player starts
    float radius = 0.4f;     // the body's circle
    float maxSpeed = 5;      // PlayerTrigger.maxSpeed
    int maxAmount = 8;       // StackManager.MaxAmount, before the storage counter adds to it
};

// The "Player" root object, as one element of a scene's "objects" array.
inline std::string PlayerObject(const PlayerRig& r) {
    std::ostringstream o;
    o << R"({"name": "Player", "tag": "Player", "position": [)" << r.x << ", 0, " << r.z << R"(], "components": [
     {"type": "Rigidbody"}, {"type": "CircleCollider", "radius": )" << r.radius << R"(},
     {"type": "PlayerTrigger", "rb": ".", "maxSpeed": )" << r.maxSpeed
      << R"(, "speedScrObj": "/Speed", "storageScrObj": "/Storage"},
     {"type": "JoystickHandler", "playerTrigger": ".", "_joystick": "/Joystick"},
     {"type": "PlayerController", "playerAnimController": "./Char", "charRoot": "./Char", "joystick": ".",
      "playerTransform": "./Char", "vehicle": "./Char/Vehicle", "pTrigger": "."},
     {"type": "StackManager", "stackPoint": "./Char/StackPoint", "MaxAmount": )" << r.maxAmount
      << R"(, "handTransform": "./Char/Hand", "uiMax": "/Canvas/Max", "storage": "/Storage"}],
   "children": [{"include": "parts/player.json"}]})";
    return o.str();
}

}  // namespace islandtest
