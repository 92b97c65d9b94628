// A state label for scene bindings.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "island/save/BuildingStates.h"

class UI_IgloState : public eng::Component {
public:
    eng::Ref<eng::Text> text;

    // "UnBuildable", "Building", "In Service" or "Melted".
    void SetStateText(E_IgloStates state);
    void UpdateTextUI(int state);

    template <class F> static void Reflect(F& f) { f("text", &UI_IgloState::text); }
};
