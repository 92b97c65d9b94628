#include "framework/LogoSceneManager.h"

#include <algorithm>

#include "engine/SceneList.h"
#include "engine/Time.h"

void LogoSceneManager::Start() {
    if (eng::CanvasGroup* g = fade.Get()) g->alpha = 0;
    StartTask(LoadNextAfterLogo());
}

// The fade reads the time shown; the load keeps its own single wait, so the logo lasts exactly as long.
void LogoSceneManager::Update() {
    shown_ += eng::Time::deltaTime();
    eng::CanvasGroup* g = fade.Get();
    if (!g || fadeSeconds <= 0) return;
    const double left = kLogoSeconds - shown_;
    g->alpha = static_cast<float>(std::clamp(1.0 - left / fadeSeconds, 0.0, 1.0));
}

eng::Task LogoSceneManager::LoadNextAfterLogo() {
    co_await eng::Seconds(kLogoSeconds);
    auto& scenes = eng::SceneList::Get();
    scenes.LoadScene(scenes.activeBuildIndex() + 1);
}
