#include "island/customers/SelfRemovingEffect.h"

#include "engine/Render.h"
#include "engine/World.h"

namespace customers {

eng::GameObject* SpawnSelfRemovingEffect(eng::GameObject* effect, const eng::Vec3& position, const eng::Quat& rotation) {
    if (!effect || !eng::World::HasCurrent()) return nullptr;
    eng::GameObject* copy = eng::Instantiate(*effect, position, rotation);
    // Set before the copy is shown, so the burst that starts on showing already knows to end it.
    auto emitters = copy->GetComponentsInChildren<eng::ParticleEmitter>(true);
    for (auto* e : emitters) e->destroyOnEnd = true;
    // The template usually waits hidden in the scene.
    copy->SetActive(true);
    bool playing = false;
    for (auto* e : emitters) {
        if (!e->isPlaying() && e->isActiveAndEnabled()) e->Play();
        // A burst on a child removes only the child: the copy's root goes with the first one to end.
        playing |= e->isPlaying() && e->gameObject() == copy;
    }
    if (!playing) eng::Destroy(copy, kEffectFallbackLifetime);
    return copy;
}

}  // namespace customers
