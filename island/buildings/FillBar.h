// A fill-image setter for scene bindings.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

// Holds an image reference and writes the given amount straight into it, with Reflect exposing
// both fields by name.
class FillBar : public eng::Component {
public:
    eng::Ref<eng::Image> proceduralImage;
    bool canFill = false;

    void SetFillAmount(float newAmount);

    template <class F> static void Reflect(F& f) {
        f("proceduralImage", &FillBar::proceduralImage);
        f("canFill", &FillBar::canFill);
    }
};
