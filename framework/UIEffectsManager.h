// The celebration and failure effects of the end-of-level screen, drawn by their own camera
// stacked over the main one.
#pragma once
#include "engine/Camera.h"
#include "engine/Reflect.h"

namespace Quarn::Core {

class UIEffectsManager : public eng::Component {
public:
    static inline eng::Ref<UIEffectsManager> instance;

    eng::Ref<eng::GameObject> EndGameWinEffect;
    eng::Ref<eng::GameObject> EndGameFailEffect;
    // On a child object: hiding it must not hide this component's own object.
    eng::Ref<eng::Camera> MyCam;

    void Awake() override;
    void Start() override;

    void PlayEndGameEffect(bool fail);
    void DisableAllEffects();

    template <class F> static void Reflect(F& f) {
        f.Required("EndGameWinEffect", &UIEffectsManager::EndGameWinEffect);
        f.Required("EndGameFailEffect", &UIEffectsManager::EndGameFailEffect);
        f.Required("MyCam", &UIEffectsManager::MyCam);
        f.Method("DisableAllEffects", &UIEffectsManager::DisableAllEffects);
    }
};

}  // namespace Quarn::Core
