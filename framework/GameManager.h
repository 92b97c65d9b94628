// Carries the game from level to level: picks the level from the score file, replaces the running
// level with a fresh copy of its template, and offers the camera and screen transitions, each
// wrapped in the transition overlay of the UI manager.
#pragma once
#include <vector>

#include "engine/Camera.h"
#include "engine/Event.h"
#include "engine/Reflect.h"
#include "framework/LevelManager.h"
#include "framework/Transitions.h"

namespace Quarn::Core {

class GameManager : public eng::Component {
public:
    static inline eng::Ref<GameManager> instance;
    // The main camera every camera transition moves.
    static inline eng::Ref<eng::Camera> Cam;
    // The level copy made by the last LoadLevel.
    static inline eng::Ref<LevelManager> activeLevel;

    std::vector<eng::Ref<LevelManager>> Levels;
    std::vector<eng::Ref<LevelManager>> RandomLevels;
    ScreenTransitionAnim GoToNextLevelAnim = ScreenTransitionAnim::none;
    float ShowNextButtonDelay = 1;
    bool ShowMoneyOnUI = false;
    bool ShowLeaderboard = false;
    int MaxScore = 35000;
    int NumberOfUser = 15000;

    eng::Vec3 camStartPos{0};
    eng::Quat camStartRot{0, 0, 0, 0};
    eng::Vec3 CamTargetPos{0};
    eng::Quat CamTargetRot{0, 0, 0, 0};

    eng::Event EndOfCamMoveAnimEvent;
    eng::Event EndOfAnimEvent;

    void Awake() override;
    void Start() override;

    void LoadNextLevel();
    void LoadCurrentLevel();
    void LoadLevel();

    void MoveCam(eng::Vec3 Pos, eng::Quat Rot, ScreenTransitionAnim anim, float speed, float animdelay);
    void BlinkCam(eng::Vec3 pos, eng::Quat rot, ScreenTransitionAnim anim, float waitDelay);
    void PlayTransitionAnim(ScreenTransitionAnim anim, float delay);
    void playTransitionStartAnim(ScreenTransitionAnim anim);
    void playTransitionEndAnim(ScreenTransitionAnim anim);

    // The template LoadLevel copies for the score file's indices; null when the lists are empty.
    // Indices outside the lists are clamped into range (the file keeps them until the next save).
    LevelManager* ChooseLevelTemplate() const;

    template <class F> static void Reflect(F& f) {
        f("Levels", &GameManager::Levels);
        f("RandomLevels", &GameManager::RandomLevels);
        f("GoToNextLevelAnim", &GameManager::GoToNextLevelAnim);
        f("ShowNextButtonDelay", &GameManager::ShowNextButtonDelay);
        f("ShowMoneyOnUI", &GameManager::ShowMoneyOnUI);
        f("ShowLeaderboard", &GameManager::ShowLeaderboard);
        f("MaxScore", &GameManager::MaxScore);
        f("NumberOfUser", &GameManager::NumberOfUser);
        f.Method("LoadNextLevel", &GameManager::LoadNextLevel);
        f.Method("LoadCurrentLevel", &GameManager::LoadCurrentLevel);
        f.Method("LoadLevel", &GameManager::LoadLevel);
    }

private:
    eng::Task MoveCamRoutine(eng::Vec3 fromPos, eng::Quat fromRot, eng::Vec3 toPos, eng::Quat toRot, float delay,
                             ScreenTransitionAnim anim, float rate, uint64_t request);
    eng::Task BlinkCamRoutine(eng::Vec3 pos, eng::Quat rot, ScreenTransitionAnim anim, float waitDelay,
                              uint64_t request);
    eng::Task TransitionRoutine(ScreenTransitionAnim anim, float delay);

    // Numbers each camera request (flight or blink); the newest one is the camera's.
    uint64_t camRequests = 0;
};

}  // namespace Quarn::Core
