/*
 * Moves each penguin with a coroutine that waits, reparents the penguin to its target and then
 * hands the motion to tweens. The moves_ entry at a penguin's index holds its running move and its
 * pending animator switch, and both public moves go through StopMove first, so a new order
 * replaces the old one instead of competing with it. AppearPenguins can therefore be called again
 * while penguins are still on their way.
 */
#include "island/buildings/PenguinRockPenguinManager.h"

#include "engine/Random.h"
#include "engine/Reflect.h"
#include "engine/Tween.h"
#include "island/buildings/Penguin.h"

namespace {
constexpr float kTurnDuration = 0.5f;
constexpr float kJumpPower = 3;
constexpr float kJumpDuration = 0.5f;
constexpr float kSlideDuration = 0.8f;
constexpr float kStandUpDuration = 0.15f;
constexpr float kHopDelay = 0.2f;
constexpr float kHopPower = 1;
constexpr float kHopDuration = 0.5f;
}  // namespace

void PenguinRockPenguinManager::AppearPenguins() {
    // Penguins beyond the number of places get no order: with five penguins and three places, only
    // indexes 0 to 2 move.
    const size_t n = std::min(penguins.size(), penguinsStayPos.size());
    for (size_t i = 0; i < n; i++)
        MovePenguins(penguinsStayPos[i].Get(), eng::Random::Range(kAppearDelayMin, kAppearDelayMax),
                     static_cast<int>(i));
}

void PenguinRockPenguinManager::HidePenguins() {
    for (size_t i = 0; i < penguins.size(); i++)
        HidePenguins(penguinSpawnPos.Get(), eng::Random::Range(kHideDelayMin, kHideDelayMax), static_cast<int>(i));
}

void PenguinRockPenguinManager::StopMove(size_t index) {
    // Sized on first use and when the troop has grown; the callers index moves_ right after this
    // call and rely on it.
    if (moves_.size() < penguins.size()) moves_.resize(penguins.size());
    if (index >= moves_.size()) return;
    StopTask(moves_[index].move);
    StopTask(moves_[index].animator);
    // Tweens of the old move would otherwise pull the penguin back toward the old target.
    if (Penguin* p = penguins[index].Get()) eng::Tweens::Kill(p->transform());
}

// The duration is the wait before the penguin sets off, not the length of the move.
void PenguinRockPenguinManager::MovePenguins(eng::Transform* target, float duration, int index) {
    if (index < 0 || static_cast<size_t>(index) >= penguins.size() || !target) return;
    StopMove(static_cast<size_t>(index));
    moves_[static_cast<size_t>(index)].move = StartTask(MoveRoutine(target, duration, index));
}

void PenguinRockPenguinManager::HidePenguins(eng::Transform* target, float duration, int index) {
    if (index < 0 || static_cast<size_t>(index) >= penguins.size() || !target) return;
    StopMove(static_cast<size_t>(index));
    moves_[static_cast<size_t>(index)].move = StartTask(HideRoutine(target, duration, index));
}

bool PenguinRockPenguinManager::IsMoving(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= penguins.size()) return false;
    const Penguin* p = penguins[static_cast<size_t>(index)].Get();
    const bool running = static_cast<size_t>(index) < moves_.size() && moves_[static_cast<size_t>(index)].move.IsRunning();
    // The coroutine ends once it has started the tweens, so the tween check covers the jump
    // itself. A pending animator switch does not count as moving.
    return running || (p && eng::Tweens::IsTweening(p->transform()));
}

eng::Task PenguinRockPenguinManager::MoveRoutine(eng::Transform* target, float duration, int index) {
    // Held as a Ref so that the target can be tested again after the wait, as the penguin is.
    eng::Ref<eng::Transform> to(target);
    co_await eng::Seconds(duration);
    Penguin* p = penguins[static_cast<size_t>(index)].Get();
    if (!p || !to) co_return;
    eng::Transform* t = p->transform();
    t->SetParent(to.Get(), true);
    // On its belly, a jump along the spot's forward axis, a slide onto the spot, upright, a hop.
    eng::Tweens::LocalRotate(t, eng::Vec3(90, 180, 0), kTurnDuration).SetEase(eng::Ease::Linear);
    // The steps are chained because each starts where the last one ended: jump 0.5, slide 0.8,
    // stand up 0.15, then a 0.2 delay and a 0.5 hop, 2.15 in all. Coordinates are local to the
    // spot, so zero is the spot itself.
    eng::Tweens::LocalJump(t, eng::Vec3(0, 0, 1), kJumpPower, 1, kJumpDuration)
        .SetEase(eng::Ease::Linear)
        .OnComplete([t] {
            eng::Tweens::LocalMove(t, eng::Vec3(0), kSlideDuration).SetEase(eng::Ease::Linear).OnComplete([t] {
                eng::Tweens::LocalRotate(t, eng::Vec3(0, 180, 0), kStandUpDuration)
                    .SetEase(eng::Ease::Linear)
                    .OnComplete([t] {
                        eng::Tweens::LocalJump(t, eng::Vec3(0), kHopPower, 1, kHopDuration)
                            .SetDelay(kHopDelay)
                            .SetEase(eng::Ease::Linear);
                    });
            });
        });
    // This wait counts from the start of the jump, and its handle is kept so that StopMove can
    // cancel the switch.
    moves_[static_cast<size_t>(index)].animator =
        StartTask(AnimatorRoutine(eng::Random::Range(kAnimatorDelayMin, kAnimatorDelayMax), index));
}

eng::Task PenguinRockPenguinManager::AnimatorRoutine(float delay, int index) {
    co_await eng::Seconds(delay);
    if (Penguin* p = penguins[static_cast<size_t>(index)].Get()) p->EnableAnimator();
}

eng::Task PenguinRockPenguinManager::HideRoutine(eng::Transform* target, float duration, int index) {
    eng::Ref<eng::Transform> to(target);
    co_await eng::Seconds(duration);
    Penguin* p = penguins[static_cast<size_t>(index)].Get();
    if (!p || !to) co_return;
    eng::Transform* t = p->transform();
    t->SetParent(to.Get(), true);
    eng::Tweens::LocalJump(t, eng::Vec3(0), kJumpPower, 1, kJumpDuration);
}
