#include "framework/LogoSceneManager.h"

#include "engine/SceneList.h"

void LogoSceneManager::Start() { StartTask(LoadNextAfterLogo()); }

eng::Task LogoSceneManager::LoadNextAfterLogo() {
    co_await eng::Seconds(kLogoSeconds);
    auto& scenes = eng::SceneList::Get();
    scenes.LoadScene(scenes.activeBuildIndex() + 1);
}

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<LogoSceneManager>("LogoSceneManager"), true);
}
