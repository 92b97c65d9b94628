// The logo scene's only logic: after a while, the game scene at the next build index.
#pragma once
#include "engine/Reflect.h"

class LogoSceneManager : public eng::Component {
public:
    static constexpr double kLogoSeconds = 5;

    void Start() override;

private:
    eng::Task LoadNextAfterLogo();
};
