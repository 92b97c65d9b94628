// Reads the scene into a RenderFrame: what every camera sees, the UI canvases, the joystick.
// Only reads; the game never learns it is being drawn.
//
// Choices the engine leaves to the renderer:
//  - An overlay camera draws the objects under its parent (its rig: the effects it shows), and
//    base cameras leave those out; an overlay camera without a parent draws its own children.
//  - Round contact shadows go under the roots of characters: objects tagged "Player",
//    "Character", "Customer" or "Worker". They lie on the ground (y = 0) and fade as the
//    character rises.
//  - Image sprites are drawn from shapes: "coin" the coin, "circle" a disc, "ring" an outline
//    circle, "rounded" (or any name ending in "panel") a rounded panel; other names and none
//    draw a plain rectangle in the image's colour.
//  - World-space labels get a thin dark outline so they read over the island.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "platform/render/RenderFrame.h"

namespace eng {
class Camera;
class GameObject;
class MeshRenderer;
class Transform;
class World;
}

namespace plat {

class Font;

// Runs each frame on the phone's CPU, so it keeps its working lists (and the frame's, which it
// refills in place) from one frame to the next: a steady frame allocates next to nothing.
class SceneCollector {
public:
    // `screen` is the drawable size in pixels.
    void Collect(eng::World& world, eng::Vec2 screen, RenderFrame& out);

private:
    // A transform's world matrix and whose content it is (an index into `staged_`: 0 the base
    // cameras', 1 + i the overlay camera of `rigs_[i]`), worked out once per frame.
    struct Node {
        const eng::Transform* transform;
        eng::Mat4 world;
        int owner;
    };
    // Open addressing from a transform to its node; a slot stamped with an older frame is free.
    struct Slot {
        const eng::Transform* key = nullptr;
        uint32_t frame = 0;
        uint32_t node = 0;
    };

    const Node& NodeOf(const eng::Transform* t);  // valid until the next node is added
    uint32_t NodeIndex(const eng::Transform* t);
    uint32_t AddNode(const eng::Transform* t);
    void Insert(const eng::Transform* t, uint32_t node);
    void BeginNodes();
    bool ShadowFor(const eng::GameObject& root, BlobShadow& out);
    void CollectWorld(eng::World& world, eng::Vec2 screen, RenderFrame& out);
    void CollectUi(eng::World& world, eng::Vec2 screen, RenderFrame& out);
    void CollectJoystick(eng::Vec2 screen, RenderFrame& out);

    std::vector<Slot> slots_;
    std::vector<Node> nodes_;
    uint32_t frame_ = 0;
    std::vector<std::pair<const eng::Transform*, const eng::Camera*>> rigs_;  // root, overlay camera
    std::vector<WorldPass> staged_;  // only the lists: what each owner's camera will draw
    std::vector<const eng::MeshRenderer*> renderers_;
    std::vector<const eng::GameObject*> characters_;
    std::vector<const eng::MeshRenderer*> shadowCasters_;
    std::vector<const eng::Camera*> drawnOverlays_;
};

}  // namespace plat
