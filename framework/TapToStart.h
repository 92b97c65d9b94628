// Catches the first tap anywhere on the screen, runs its actions and hides itself.
#pragma once
#include "engine/SceneEvent.h"

class TapToStart : public eng::Component {
public:
    eng::SceneEvent OnClick;

    void Update() override;

    template <class F> static void Reflect(F& f) { f("OnClick", &TapToStart::OnClick); }
};
