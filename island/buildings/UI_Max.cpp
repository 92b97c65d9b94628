/*
 * Shows or hides the label by switching its whole object on or off.
 */
#include "island/buildings/UI_Max.h"

#include "engine/Reflect.h"

void UI_Max::Hide() { gameObject()->SetActive(false); }
void UI_Max::UnHide() { gameObject()->SetActive(true); }
