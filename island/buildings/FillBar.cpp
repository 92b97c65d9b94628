#include "island/buildings/FillBar.h"

#include "engine/Reflect.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<FillBar>("FillBar"), true);
}

void FillBar::SetFillAmount(float newAmount) {
    if (proceduralImage) proceduralImage->fillAmount = newAmount;
}
