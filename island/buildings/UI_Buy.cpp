#include "island/buildings/UI_Buy.h"

#include <string>

#include "engine/Reflect.h"
#include "island/money/MoneyStyle.h"

void UI_Buy::UpdateCost(int cost) {
    if (text) MoneyStyle::ShowPrice(*text, cost);
}

void UI_Buy::Hide() {
    if (text)
        text->gameObject()->SetActive(false);
    else
        gameObject()->SetActive(false);
}
