/*
 * Supplies the icon, wording and price colour that the upgrade cards share. The price itself is
 * drawn and coloured by MoneyStyle.
 */
#include "island/upgrades/UpgradeCardLook.h"

#include "island/money/MoneyStyle.h"

namespace UpgradeCardLook {

std::string_view Icon(Stat s) {
    switch (s) {
        case Stat::PlayerSpeed: return "\u00BB";
        case Stat::Capacity: return "\u2261";
        case Stat::MineSpeed: return "\u2692";
        case Stat::MineStorage: return "\u25A6";
        case Stat::IglooType: return "\u2302";
    }
    return "";
}

std::string_view Name(Stat s) {
    switch (s) {
        case Stat::PlayerSpeed: return "Speed";
        case Stat::Capacity: return "Carry";
        case Stat::MineSpeed: return "Speed";
        case Stat::MineStorage: return "Storage";
        case Stat::IglooType: return "Type";
    }
    return "";
}

std::string Effect(Stat s, int level, int maxLevel) {
    const std::string name(Name(s));
    // A level above the maximum also counts as the top: level 6 of 5 reads "Speed 6 (max)", not a
    // step to 7.
    if (level >= maxLevel) return name + " " + std::to_string(level) + " (max)";
    return name + " " + std::to_string(level) + " \u2192 " + std::to_string(level + 1);
}

void ShowPrice(eng::Text& text, int price) { MoneyStyle::ShowPrice(text, price); }

void FollowWallet(eng::Text& text, int price) {
    // Only a text equal to this price's label is recoloured, so "MAXED" keeps its colour.
    if (text.text != MoneyStyle::Label(price)) return;
    const eng::Color c = MoneyStyle::PriceColor(price, MoneyStyle::Wallet());
    // The text's own alpha is kept, so recolouring does not undo a fade.
    text.color = {c.r, c.g, c.b, text.color.a};
}

}  // namespace UpgradeCardLook
