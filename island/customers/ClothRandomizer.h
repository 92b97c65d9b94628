// A tourist's clothing alternatives; only the head part is drawn at random.
#pragma once
#include <vector>

#include "engine/GameObject.h"

class ClothRandomizer : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> headParts;
    std::vector<eng::Ref<eng::GameObject>> upper;
    std::vector<eng::Ref<eng::GameObject>> lower;
    std::vector<eng::Ref<eng::GameObject>> foot;

    // Hides every head part, then shows one chosen uniformly at random.
    void Randomise();

    template <class F> static void Reflect(F& f) {
        f("headParts", &ClothRandomizer::headParts);
        f("upper", &ClothRandomizer::upper);
        f("lower", &ClothRandomizer::lower);
        f("foot", &ClothRandomizer::foot);
        f.Method("Randomise", &ClothRandomizer::Randomise);
    }
};
