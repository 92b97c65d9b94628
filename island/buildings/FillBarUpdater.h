// A fill-image setter for scene bindings.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

class FillBarUpdater : public eng::Component {
public:
    eng::Ref<eng::Image> fillBar;

    void UpdateFillBar(float input);

    template <class F> static void Reflect(F& f) { f("fillBar", &FillBarUpdater::fillBar); }
};
