// The logo scene's only logic: after a while, the game scene at the next build index; over the last
// part of that wait an optional cover fades in, so the logo fades into the game.
#pragma once
#include "engine/Reflect.h"
#include "engine/UI.h"

class LogoSceneManager : public eng::Component {
public:
    static constexpr double kLogoSeconds = 5;

    eng::Ref<eng::CanvasGroup> fade;  // optional: shown from alpha 0 to 1 over the last fadeSeconds; the framework's logo has none
    float fadeSeconds = 0.6f;

    void Start() override;
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f("fade", &LogoSceneManager::fade);
        f("fadeSeconds", &LogoSceneManager::fadeSeconds);
    }

private:
    eng::Task LoadNextAfterLogo();
    double shown_ = 0;
};
