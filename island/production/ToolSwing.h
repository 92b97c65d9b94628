// Poses a worker's tool from its animator: raised through the work clip, struck down at the cut,
// at rest while idle. The renderer draws only meshes, so the motion of a clip is drawn here.
#pragma once
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"

class ToolSwing : public eng::Component {
public:
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Transform> tool;
    std::string state = "Work";
    eng::Vec3 axis{1, 0, 0};
    float angle = -70;       // degrees at the top of the swing
    float strikeAt = 0.66f;  // share of the clip where the tool comes down (the clip's cut event)
    float strikeTime = 0.08f;

    // 0 at rest, 1 fully raised, for a phase of the work clip.
    float Lift(float phase) const;

    void Awake() override;
    void LateUpdate() override;

    template <class F> static void Reflect(F& f) {
        f.Required("animator", &ToolSwing::animator);
        f.Required("tool", &ToolSwing::tool);
        f("state", &ToolSwing::state);
        f("axis", &ToolSwing::axis);
        f("angle", &ToolSwing::angle);
        f("strikeAt", &ToolSwing::strikeAt);
        f("strikeTime", &ToolSwing::strikeTime);
    }

private:
    eng::Quat rest_ = eng::Identity();
};
