// One igloo type on offer at the igloo's type selector.
#pragma once
#include <string>

struct IgloTypes {
    // The type's position in the igloo's list, shown on its card.
    int index = 0;
    int cost = 0;
    // The card's picture.
    std::string sprite;

    template <class F> static void Reflect(F& f) {
        f("index", &IgloTypes::index);
        f("cost", &IgloTypes::cost);
        f("sprite", &IgloTypes::sprite);
    }
};
