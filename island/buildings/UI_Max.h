// A "maxed" label for scene bindings.
#pragma once
#include "engine/GameObject.h"

class UI_Max : public eng::Component {
public:
    void Hide();
    void UnHide();

    template <class F> static void Reflect(F& f) {
        f.Method("Hide", &UI_Max::Hide);
        f.Method("UnHide", &UI_Max::UnHide);
    }
};
