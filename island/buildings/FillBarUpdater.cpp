#include "island/buildings/FillBarUpdater.h"

#include "engine/Reflect.h"

namespace {
const bool kRegistered = (eng::TypeRegistry::Get().Register<FillBarUpdater>("FillBarUpdater"), true);
}

void FillBarUpdater::UpdateFillBar(float input) {
    if (fillBar) fillBar->fillAmount = input;
}
