// A rock's penguin troop: waddles each penguin onto its place on the rock, and off to the leave
// point when the ice runs low.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"

class Penguin;

class PenguinRockPenguinManager : public eng::Component {
public:
    std::vector<eng::Ref<Penguin>> penguins;
    std::vector<eng::Ref<eng::Transform>> penguinsStayPos;
    eng::Ref<eng::Transform> penguinSpawnPos;

    static constexpr float kAppearDelayMin = 0.5f;
    static constexpr float kAppearDelayMax = 1.0f;
    static constexpr float kHideDelayMin = 0.1f;
    static constexpr float kHideDelayMax = 0.6f;
    static constexpr float kAnimatorDelayMin = 1.0f;
    static constexpr float kAnimatorDelayMax = 4.0f;

    void AppearPenguins();
    void HidePenguins();
    // The two moves. Each penguin has one move at a time: starting one stops the penguin's running
    // move, its pending animator switch and its tweens.
    void MovePenguins(eng::Transform* target, float duration, int index);
    void HidePenguins(eng::Transform* target, float duration, int index);

    // True while penguin `index` has a move running (its wait or its jump).
    bool IsMoving(int index) const;

    template <class F> static void Reflect(F& f) {
        f("penguins", &PenguinRockPenguinManager::penguins);
        f("penguinsStayPos", &PenguinRockPenguinManager::penguinsStayPos);
        f("penguinSpawnPos", &PenguinRockPenguinManager::penguinSpawnPos);
        f.Method("AppearPenguins", &PenguinRockPenguinManager::AppearPenguins);
        f.Method("HidePenguins", static_cast<void (PenguinRockPenguinManager::*)()>(&PenguinRockPenguinManager::HidePenguins));
    }

private:
    struct Move {
        eng::TaskHandle move;
        eng::TaskHandle animator;
    };
    void StopMove(size_t index);
    eng::Task MoveRoutine(eng::Transform* target, float duration, int index);
    eng::Task HideRoutine(eng::Transform* target, float duration, int index);
    eng::Task AnimatorRoutine(float delay, int index);
    std::vector<Move> moves_;
};
