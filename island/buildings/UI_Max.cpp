#include "island/buildings/UI_Max.h"

#include "engine/Reflect.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<UI_Max>("UI_Max"), true);
}

void UI_Max::Hide() { gameObject()->SetActive(false); }
void UI_Max::UnHide() { gameObject()->SetActive(true); }
