// One penguin of a rock's troop. Its animation stays off while it is carried onto the rock and is
// switched on once it has arrived.
#pragma once
#include "engine/Animator.h"
#include "engine/GameObject.h"

class Penguin : public eng::Component {
public:
    eng::Ref<eng::Animator> penguinAnimator;

    void EnableAnimator();
    void DisableAnimator();

    void Start() override;

    template <class F> static void Reflect(F& f) {
        f("penguinAnimator", &Penguin::penguinAnimator);
        f.Method("EnableAnimator", &Penguin::EnableAnimator);
        f.Method("DisableAnimator", &Penguin::DisableAnimator);
    }
};
