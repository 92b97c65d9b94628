/*
 * Forwards the amount unchanged; without an image nothing happens.
 */
#include "island/buildings/FillBar.h"

#include "engine/Reflect.h"

void FillBar::SetFillAmount(float newAmount) {
    if (proceduralImage) proceduralImage->fillAmount = newAmount;
}
