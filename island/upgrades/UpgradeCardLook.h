// How an upgrade card sells itself when its scene asks for it: an icon of its own for what it
// upgrades, the effect written out ("Speed 2 → 3") and the price in the money style, in the
// unaffordable colour while the wallet is short.
#pragma once
#include <string>
#include <string_view>

#include "engine/UI.h"

namespace UpgradeCardLook {

enum class Stat { PlayerSpeed, Capacity, MineSpeed, MineStorage, IglooType };

// One glyph of the UI font per stat: », ≡, ⚒, ▦, ⌂.
std::string_view Icon(Stat s);
std::string_view Name(Stat s);
// "Speed 2 → 3"; at the top level "Speed 5 (max)".
std::string Effect(Stat s, int level, int maxLevel);
// The price as money, coloured by what the wallet holds now.
void ShowPrice(eng::Text& text, int price);
// Keeps a shown price's colour true to the wallet (a price label that holds a word is left alone).
void FollowWallet(eng::Text& text, int price);

}  // namespace UpgradeCardLook
