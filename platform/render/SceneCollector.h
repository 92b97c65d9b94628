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
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "platform/render/RenderFrame.h"

namespace eng {
class GameObject;
class MeshRenderer;
class Transform;
class World;
}

namespace plat {

class Font;

class SceneCollector {
public:
    // `screen` is the drawable size in pixels.
    void Collect(eng::World& world, eng::Vec2 screen, RenderFrame& out);

private:
    // The world matrix of `t` this frame, each transform's worked out once.
    const eng::Mat4& WorldMatrix(const eng::Transform* t);
    bool ShadowFor(const eng::GameObject& root, BlobShadow& out);
    void CollectUi(eng::World& world, eng::Vec2 screen, RenderFrame& out);
    void CollectJoystick(eng::Vec2 screen, RenderFrame& out);

    std::unordered_map<const eng::Transform*, eng::Mat4> worldMatrices_;
    std::vector<const eng::MeshRenderer*> renderers_;
};

}  // namespace plat
