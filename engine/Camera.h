// Cameras: what the renderer looks through, and the projection game code uses to place screen
// elements over world objects. The world is +x right, +y up, +z forward (a camera looks along
// its object's forward axis); screen points are pixels with the origin at the bottom left, and
// their z is the distance in front of the camera (negative behind it).
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

namespace eng {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees, on screens as wide as widthAspect or wider
    // Screens narrower than widthAspect (width / height) keep the horizontal field that widthAspect
    // shows, so a tall phone sees as much of the world's width as a 9:16 one and more above and
    // below; down to narrowestAspect, past which the sides are cut. Wider screens (landscape) keep
    // fieldOfView as the vertical field. 0 turns the rule off.
    float widthAspect = 9.0f / 16.0f;
    float narrowestAspect = 9.0f / 22.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float depth = 0;             // cameras draw from low to high depth
    bool isOverlay = false;      // drawn over a base camera, clearing only depth
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    // Overlay cameras stacked on this one, drawn after it in list order while they are enabled
    // on active objects.
    std::vector<Ref<Camera>> overlayCameras;

    // The base camera the game looks through: the enabled non-overlay camera tagged
    // "MainCamera" if there is one, else the first that came up. Empty when there is none.
    static inline Ref<Camera> main;
    // Every enabled camera on an active object, by depth (then by coming up).
    static std::vector<Camera*> allCameras();

    // World to camera space (+x right, +y up, +z along the view).
    Mat4 worldToCameraMatrix() const;
    // The vertical field of view, in degrees, that a screen of `aspect` (width / height) shows.
    float verticalFieldOfView(float aspect) const;
    // Camera space to OpenGL clip space (depth -1 at the near plane, 1 at the far plane).
    Mat4 projectionMatrix(float aspect) const;
    Mat4 viewProjection(Vec2 screenSize) const { return projectionMatrix(Aspect(screenSize)) * worldToCameraMatrix(); }

    // For the screen of Input::screenSize(), or a given one.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
    // The ray from the camera through a screen point (for orthographic cameras, from the near plane).
    Ray ScreenToWorldRay(Vec2 screenPoint) const;
    Ray ScreenToWorldRay(Vec2 screenPoint, Vec2 screenSize) const;
    // The world point `screen.z` units in front of the camera under screen (x, y).
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f("fieldOfView", &Camera::fieldOfView);
        f("widthAspect", &Camera::widthAspect);
        f("narrowestAspect", &Camera::narrowestAspect);
        f("nearClipPlane", &Camera::nearClipPlane);
        f("farClipPlane", &Camera::farClipPlane);
        f("orthographic", &Camera::orthographic);
        f("orthographicSize", &Camera::orthographicSize);
        f("depth", &Camera::depth);
        f("isOverlay", &Camera::isOverlay);
        f("clearColor", &Camera::clearColor);
        f("overlayCameras", &Camera::overlayCameras);
    }

private:
    static float Aspect(Vec2 s) { return s.y > 0 ? s.x / s.y : 1.0f; }
    static void ChooseMain();
};

}  // namespace eng
