// Keeps the main camera over the player from a fixed high angle: the camera's own rotation stays as
// set in the scene, its position eases towards the target plus `offset`.
//
// As the island grows the offset is stretched (up to `maxPullBack` times) so the bought buildings
// near the player, the zones still for sale near it and the guide's next goal stay in the frame,
// clear of the controls along the top of the screen; and when a purchase opens a zone out of view
// the camera looks at it briefly and comes back.
#pragma once
#include <span>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

class Unlocker;

class CameraFollow : public eng::Component {
public:
    // Optional: without a target the camera stays where the scene put it.
    eng::Ref<eng::Transform> target;
    eng::Vec3 offset{0, 14, -9};
    // How fast the camera closes the gap, per second (larger is stiffer; 0 or less snaps).
    float smoothing = 6;
    // Off while the level's opening shot flies the camera; the level's hold step switches it on.
    bool following = false;

    // The stretch of the offset now (1: as set) and its limit.
    float pullBack = 1;
    float maxPullBack = 1.45f;
    // How fast the stretch follows what the frame needs, per second.
    float pullSmoothing = 1.2f;
    // Bought buildings within `framingRadius` of the target, and zones for sale and the guide's goal
    // within `reachRadius`, are framed; farther ones are left to the guide's edge marker.
    float framingRadius = 12;
    float reachRadius = 22;
    // Shares of the screen kept free along its edges, and round each of the screen's controls.
    float edgeMargin = 0.07f;
    float controlMargin = 0.03f;
    // A look at a newly opened zone: seconds to stay there (the easing adds the way there and back).
    float panHold = 1.1f;

    // Where on the screen a framed point may be: inside the edge margins (shares of the width and
    // height) and outside every blocked rect (the controls, in shares of the screen, y up).
    struct Margins {
        float top = 0, bottom = 0, side = 0;
        std::vector<eng::Rect> blocked;
    };

    void StartFollowing() { following = true; }
    void StopFollowing() { following = false; }
    void SnapToTarget();
    // Looks at `point` for `panHold` seconds, then follows the target again.
    void PanTo(eng::Vec3 point);
    bool panning() const { return panLeft_ > 0; }
    eng::Vec3 panPoint() const { return panPoint_; }
    // The stretch the frame asks for now (the one `pullBack` eases towards).
    float wantedPullBack() const { return wantedPullBack_; }
    // The margins used at the last look at the screen (the HUD's controls included).
    const Margins& margins() const { return margins_; }

    // The smallest stretch in [1, most] at which every point is inside the margins of `cam` turned as
    // it is, placed at `from` + `offset` × stretch; points that even `most` does not frame are left out.
    static float PullBackFor(const eng::Camera& cam, eng::Vec3 from, eng::Vec3 offset, std::span<const eng::Vec3> points,
                             float aspect, float most, const Margins& margins);
    // Whether `point` is inside the margins of `cam` placed at `at`, turned as it is.
    static bool Frames(const eng::Camera& cam, eng::Vec3 at, eng::Vec3 point, float aspect, const Margins& margins);

    void LateUpdate() override;

    template <class F> static void Reflect(F& f) {
        f("target", &CameraFollow::target);
        f("offset", &CameraFollow::offset);
        f("smoothing", &CameraFollow::smoothing);
        f("following", &CameraFollow::following);
        f("pullBack", &CameraFollow::pullBack);
        f("maxPullBack", &CameraFollow::maxPullBack);
        f("pullSmoothing", &CameraFollow::pullSmoothing);
        f("framingRadius", &CameraFollow::framingRadius);
        f("reachRadius", &CameraFollow::reachRadius);
        f("edgeMargin", &CameraFollow::edgeMargin);
        f("controlMargin", &CameraFollow::controlMargin);
        f("panHold", &CameraFollow::panHold);
        f.Method("StartFollowing", &CameraFollow::StartFollowing);
        f.Method("StopFollowing", &CameraFollow::StopFollowing);
        f.Method("SnapToTarget", &CameraFollow::SnapToTarget);
    }

private:
    // What the frame should hold and whether new zones opened; every few frames, not every frame.
    void Survey();
    Margins ScreenMargins(eng::Vec2 screen) const;

    float wantedPullBack_ = 1;
    int surveyIn_ = 0;
    float panLeft_ = 0;
    eng::Vec3 panPoint_{0};
    Margins margins_;
    std::vector<eng::Ref<eng::GameObject>> openZones_;
    std::vector<eng::Ref<Unlocker>> unlockers_;
    int searchIn_ = 0;
    eng::Vec2 marginsFor_{0};
    int marginsIn_ = 0;
    bool zonesKnown_ = false;
};
