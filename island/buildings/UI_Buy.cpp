/*
 * Shows a price on a label and, once one is set, recolours it every frame against the wallet.
 */
#include "island/buildings/UI_Buy.h"

#include "engine/Reflect.h"
#include "island/money/MoneyStyle.h"

void UI_Buy::UpdateCost(int cost) {
    MoneyStyle::ShowPrice(*text, cost);
    shownCost_ = cost;
}

void UI_Buy::Hide() { text->gameObject()->SetActive(false); }

void UI_Buy::Update() {
    if (shownCost_ < 0) return;
    const eng::Color c = MoneyStyle::PriceColor(shownCost_, MoneyStyle::Wallet());
    // Only the colour follows the wallet; the label keeps its own alpha.
    text->color = {c.r, c.g, c.b, text->color.a};
}
