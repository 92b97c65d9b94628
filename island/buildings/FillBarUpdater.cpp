/*
 * Writes the input to the image as it is, if one is set.
 */
#include "island/buildings/FillBarUpdater.h"

#include "engine/Reflect.h"

void FillBarUpdater::UpdateFillBar(float input) {
    if (fillBar) fillBar->fillAmount = input;
}
