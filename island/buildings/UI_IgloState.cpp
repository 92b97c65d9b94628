/*
 * Writes an igloo state to a label, as a fixed word or as the bare number.
 */
#include "island/buildings/UI_IgloState.h"

#include <string>

#include "engine/Reflect.h"

void UI_IgloState::SetStateText(E_IgloStates state) {
    if (!text) return;
    // A value outside these four leaves the old text standing.
    switch (state) {
        case E_IgloStates::UnBuildable: text->SetText("UnBuildable"); break;
        case E_IgloStates::Building: text->SetText("Building"); break;
        case E_IgloStates::InService: text->SetText("In Service"); break;
        case E_IgloStates::Melted: text->SetText("Melted"); break;
    }
}

void UI_IgloState::UpdateTextUI(int state) {
    if (text) text->SetText(std::to_string(state));
}
