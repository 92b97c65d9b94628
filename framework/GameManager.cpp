#include "framework/GameManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/SaveLoadSystem.h"
#include "framework/UIManager.h"

namespace Quarn::Core {

namespace {
// A rotation to write to the camera: `q` normalised, or `fallback` when `q` has no direction.
eng::Quat UsableRotation(const eng::Quat& q, const eng::Quat& fallback) {
    const float len = glm::length(q);
    return len > 1e-6f && std::isfinite(len) ? q / len : fallback;
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

void GameManager::Awake() {
    instance = this;
    Cam = eng::Camera::main;
    SaveLoadSystem::Load();
    if (RandomLevels.empty()) RandomLevels = Levels;
    eng::Application::targetFrameRate = 60;
}

void GameManager::Start() {
    // A camera that came up after this component is the main one by now.
    if (!Cam) Cam = eng::Camera::main;
    // The island places its level in the scene: only initialise it, copy nothing from the lists.
    if (auto* level = eng::World::Current().FindObjectOfType<LevelManager>()) level->InitLevel();
}

LevelManager* GameManager::ChooseLevelTemplate() const {
    const SaveLoadSystem* save = SaveLoadSystem::instance.get();
    const int levelIndex = save ? std::max(0, save->LevelIndex) : 0;
    const int randomIndex = save ? save->RandomLevelIndex : 0;
    auto pick = [](const std::vector<eng::Ref<LevelManager>>& list, int i) -> LevelManager* {
        if (list.empty()) return nullptr;
        return list[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(list.size()) - 1))].Get();
    };
    if (levelIndex >= static_cast<int>(Levels.size())) {
        if (LevelManager* l = pick(RandomLevels, randomIndex)) return l;
        return pick(Levels, levelIndex);
    }
    return pick(Levels, levelIndex);
}

void GameManager::LoadLevel() {
    activeLevel = nullptr;
    eng::World& world = eng::World::Current();
    // Gone before the new level comes up, so nothing of it answers a search or runs another frame.
    if (LevelManager* old = LevelManager::instance.Get()) world.DestroyImmediate(old->gameObject());
    LevelManager* tpl = ChooseLevelTemplate();
    if (!tpl) {
        std::cerr << "GameManager: no level template to load (Levels and RandomLevels are empty)\n";
        return;
    }
    eng::GameObject* copy = world.Instantiate(*tpl->gameObject());
    // Templates wait hidden in the scene; the copy plays.
    copy->SetActive(true);
    activeLevel = copy->GetComponent<LevelManager>();
    const int levelIndex = SaveLoadSystem::instance ? SaveLoadSystem::instance->LevelIndex : 0;
    if (UIManager* ui = UIManager::instance.Get()) {
        if (auto* label = ui->LevelNumber.Get()) label->text = "LEVEL " + std::to_string(levelIndex + 1);
        if (auto* panel = ui->InGamePanel.Get()) panel->SetActive(true);
    }
    if (LevelManager* level = activeLevel.Get()) level->InitLevel();
}

void GameManager::LoadNextLevel() {
    SaveLoadSystem* save = SaveLoadSystem::instance.get();
    if (!save) return;
    save->LevelIndex = SaturatingAdd(save->LevelIndex, 1);
    save->TotalScore = SaturatingAdd(save->TotalScore, save->IngameScore());
    save->IngameScore(0);
    save->PlayerMoney(SaturatingAdd(save->CurrentPlayerMoney(), save->PlayerMoney()));
    save->CurrentPlayerMoney(0);
    // Every advance past the fixed list draws again, so random levels may repeat.
    if (save->LevelIndex >= static_cast<int>(Levels.size()))
        save->RandomLevelIndex = eng::Random::Range(0, static_cast<int>(RandomLevels.size()));
    LoadLevel();
    SaveLoadSystem::Save();
}

void GameManager::LoadCurrentLevel() {
    LoadLevel();
    if (UIManager* ui = UIManager::instance.Get()) ui->StartGame();
}

void GameManager::playTransitionStartAnim(ScreenTransitionAnim anim) {
    if (const char* trigger = TransitionStartTrigger(anim))
        if (UIManager* ui = UIManager::instance.Get()) ui->PlayTransitionAnim(trigger);
}

void GameManager::playTransitionEndAnim(ScreenTransitionAnim anim) {
    if (const char* trigger = TransitionEndTrigger(anim))
        if (UIManager* ui = UIManager::instance.Get()) ui->PlayTransitionAnim(trigger);
}

void GameManager::MoveCam(eng::Vec3 Pos, eng::Quat Rot, ScreenTransitionAnim anim, float speed, float animdelay) {
    if (eng::Camera* cam = Cam.Get()) {
        camStartPos = cam->transform()->position();
        camStartRot = cam->transform()->rotation();
    }
    CamTargetPos = Pos;
    CamTargetRot = Rot;
    playTransitionStartAnim(anim);
    // Flights are independent: each one keeps its own path, overlay triggers and end event, so a
    // request made during another never cancels the first one's end (its subscriber would wait
    // for ever, its overlay would stay closed).
    StartTask(MoveCamRoutine(camStartPos, camStartRot, Pos, Rot, animdelay, anim, speed, ++camRequests));
}

eng::Task GameManager::MoveCamRoutine(eng::Vec3 fromPos, eng::Quat fromRot, eng::Vec3 toPos, eng::Quat toRot,
                                      float delay, ScreenTransitionAnim anim, float rate, uint64_t request) {
    co_await eng::Seconds(delay);
    // A rate of 0 or less (or not a number) would never arrive: such a flight arrives at once.
    const bool instant = !(rate > 0) || !std::isfinite(rate);
    auto advance = [&](float t) { return instant ? 1.0f : t + eng::Time::deltaTime() * rate; };
    // Only the newest camera request moves the camera: two flights writing it in turn would shake it.
    auto camera = [&]() -> eng::Transform* {
        eng::Camera* cam = Cam.Get();
        return cam && request == camRequests ? cam->transform() : nullptr;
    };
    float t = advance(0);
    bool endPlayed = false;
    co_await eng::EndOfFrame{};
    for (;;) {
        const float k = eng::Clamp01(t);
        if (eng::Transform* cam = camera()) {
            cam->SetPosition(eng::Lerp(fromPos, toPos, k));
            cam->SetRotation(eng::Nlerp(fromRot, toRot, k));
        }
        if (t >= 0.5f && !endPlayed && anim != ScreenTransitionAnim::none) {
            playTransitionEndAnim(anim);
            endPlayed = true;
        }
        if (t >= 1) {
            if (eng::Transform* cam = camera()) {
                cam->SetPosition(toPos);
                cam->SetRotation(UsableRotation(toRot, cam->rotation()));
            }
            EndOfCamMoveAnimEvent.Invoke();
            co_return;
        }
        t = advance(t);
        co_await eng::EndOfFrame{};
    }
}

void GameManager::BlinkCam(eng::Vec3 pos, eng::Quat rot, ScreenTransitionAnim anim, float waitDelay) {
    StartTask(BlinkCamRoutine(pos, rot, anim, waitDelay, ++camRequests));
}

eng::Task GameManager::BlinkCamRoutine(eng::Vec3 pos, eng::Quat rot, ScreenTransitionAnim anim, float waitDelay,
                                       uint64_t request) {
    playTransitionStartAnim(anim);
    co_await eng::Seconds(waitDelay);
    playTransitionEndAnim(anim);
    eng::Camera* cam = Cam.Get();
    if (cam && request == camRequests) {
        cam->transform()->SetPosition(pos);
        cam->transform()->SetRotation(UsableRotation(rot, cam->transform()->rotation()));
    }
    EndOfCamMoveAnimEvent.Invoke();
}

void GameManager::PlayTransitionAnim(ScreenTransitionAnim anim, float delay) {
    StartTask(TransitionRoutine(anim, delay));
}

eng::Task GameManager::TransitionRoutine(ScreenTransitionAnim anim, float delay) {
    playTransitionStartAnim(anim);
    co_await eng::Seconds(delay);
    playTransitionEndAnim(anim);
    EndOfAnimEvent.Invoke();
}

}  // namespace Quarn::Core
