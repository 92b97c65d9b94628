// Keeps the main camera over the player from a fixed high angle: the camera's own rotation stays as
// set in the scene, its position eases towards the target plus `offset`.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"

class CameraFollow : public eng::Component {
public:
    eng::Ref<eng::Transform> target;
    eng::Vec3 offset{0, 14, -9};
    // How fast the camera closes the gap, per second (larger is stiffer; 0 or less snaps).
    float smoothing = 6;
    // Off while the level's opening shot flies the camera; the level's hold step switches it on.
    bool following = false;

    void StartFollowing() { following = true; }
    void StopFollowing() { following = false; }
    void SnapToTarget();

    void LateUpdate() override;

    template <class F> static void Reflect(F& f) {
        f("target", &CameraFollow::target);
        f("offset", &CameraFollow::offset);
        f("smoothing", &CameraFollow::smoothing);
        f("following", &CameraFollow::following);
        f.Method("StartFollowing", &CameraFollow::StartFollowing);
        f.Method("StopFollowing", &CameraFollow::StopFollowing);
        f.Method("SnapToTarget", &CameraFollow::SnapToTarget);
    }
};
