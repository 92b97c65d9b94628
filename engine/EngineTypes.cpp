/*
 * Fills the type registry with component classes, each under a string name, and gives a few of
 * them methods that can be found by name too. A guard around the whole list makes the first call
 * do the work.
 */
#include "engine/EngineTypes.h"

#include "engine/AmbientSound.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Joystick.h"
#include "engine/ObjectPool.h"
#include "engine/Pose.h"
#include "engine/Render.h"
#include "engine/Rigidbody.h"
#include "engine/UI.h"
#include "engine/Reflect.h"

namespace eng {

void RegisterEngineTypes() {
    // A function-local static is initialised on the first call only, so the lambda body serves as
    // the once-guard; the returned true exists just to give the static a value.
    static const bool once = [] {
        auto& r = TypeRegistry::Get();
        // One line per component class, by the name scene files use.
        r.Register<AmbientSound>("AmbientSound");
        r.Register<Animator>("Animator");
        r.Register<AnimatorPose>("AnimatorPose");
        r.Register<BoxCollider>("BoxCollider");
        // Fields wraps what Register returns, so the string "Press" leads to the member function.
        // Renaming the C++ method leaves that string, and whatever refers to it, unchanged.
        Fields<Button>(r.Register<Button>("Button")).Method("Press", &Button::Press);
        r.Register<Camera>("Camera");
        r.Register<Canvas>("Canvas");
        r.Register<CanvasGroup>("CanvasGroup");
        r.Register<CapsuleCollider>("CapsuleCollider");
        r.Register<CircleCollider>("CircleCollider");
        r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
        r.Register<Image>("Image");
        r.Register<Joystick>("Joystick");
        r.Register<Light>("Light");
        r.Register<MeshRenderer>("MeshRenderer");
        r.Register<ObjectPool>("ObjectPool");
        Fields<ParticleEmitter>(r.Register<ParticleEmitter>("ParticleEmitter")).Method("Play", &ParticleEmitter::Play).Method("Stop", &ParticleEmitter::Stop);
        r.Register<RectMask2D>("RectMask2D");
        r.Register<RectTransform>("RectTransform");
        r.Register<Rigidbody>("Rigidbody");
        r.Register<SphereCollider>("SphereCollider");
        r.Register<Text>("Text");
        r.Register<Transform>("Transform");
        r.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
        return true;
    }();
    (void)once;
}

}  // namespace eng
