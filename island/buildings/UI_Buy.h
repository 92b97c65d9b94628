// A price label for scene bindings.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

class UI_Buy : public eng::Component {
public:
    eng::Ref<eng::Text> text;

    void UpdateCost(int cost);
    void Hide();

    template <class F> static void Reflect(F& f) {
        f("text", &UI_Buy::text);
        f.Method("Hide", &UI_Buy::Hide);
    }
};
