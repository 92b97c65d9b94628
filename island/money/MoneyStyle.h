// How the game writes money everywhere it shows it (wallet, zone boards, upgrade cards): the coin
// sprite then the number, never a currency sign; and one colour for a price the wallet cannot
// cover yet, so a player tells at a glance what is in reach.
#pragma once
#include <string>

#include "engine/Math.h"

namespace eng {
class Text;
}

namespace MoneyStyle {

// A price the player can pay now, and one they cannot pay yet.
inline constexpr eng::Color kAffordable{1, 1, 1, 1};
inline constexpr eng::Color kUnaffordable{1.0f, 0.42f, 0.36f, 1};

// "<sprite index=0>120": the coin, then the amount.
std::string Label(int amount);
// Just the number, for a label whose coin is a separate element beside it (the wallet, zone boards).
std::string Number(int amount);
// The colour a price takes against a wallet.
eng::Color PriceColor(int price, int wallet);
// The wallet the island plays with now (0 without one).
int Wallet();
// Writes `price` in the money style and colours it against the current wallet.
void ShowPrice(eng::Text& text, int price, bool withCoin = true);

}  // namespace MoneyStyle
