/*
 * Turns amounts into text and picks a price's colour from the wallet's money at the moment of the
 * call.
 */
#include "island/money/MoneyStyle.h"

#include "engine/UI.h"
#include "island/money/MoneyManager.h"

namespace MoneyStyle {

std::string Label(int amount) { return "<sprite index=0>" + Number(amount); }

std::string Number(int amount) { return std::to_string(amount); }

// A price equal to the wallet counts as affordable, matching MoneyManager::CheckIfBuyable.
eng::Color PriceColor(int price, int wallet) { return wallet >= price ? kAffordable : kUnaffordable; }

int Wallet() {
    auto* wallet = MoneyManager::instance.Get();
    return wallet ? wallet->money : 0;
}

void ShowPrice(eng::Text& text, int price, bool withCoin) {
    text.SetText(withCoin ? Label(price) : Number(price));
    const eng::Color c = PriceColor(price, Wallet());
    // The text keeps its own alpha, so recolouring does not undo a fade.
    text.color = {c.r, c.g, c.b, text.color.a};
}

}  // namespace MoneyStyle
