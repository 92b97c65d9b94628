// A price label for scene bindings.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

class UI_Buy : public eng::Component {
public:
    eng::Ref<eng::Text> text;

    void UpdateCost(int cost);
    void Hide();

    // The wallet changes while the label shows: its price keeps the colour of what is in reach.
    void Update() override;

    template <class F> static void Reflect(F& f) {
        f.Required("text", &UI_Buy::text);
        f.Method("Hide", &UI_Buy::Hide);
    }

private:
    int shownCost_ = -1;  // none shown yet
};
