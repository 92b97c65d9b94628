/*
 * Switches head parts so that at most one is active after a call.
 */
#include "island/customers/ClothRandomizer.h"

#include "engine/Random.h"
#include "engine/Reflect.h"

void ClothRandomizer::Randomise() {
    for (auto& part : headParts)
        if (eng::GameObject* go = part.Get()) go->SetActive(false);
    if (headParts.empty()) return;
    // The upper bound is exclusive: three parts give 0, 1 or 2.
    const int pick = eng::Random::Range(0, static_cast<int>(headParts.size()));
    if (eng::GameObject* go = headParts[static_cast<size_t>(pick)].Get()) go->SetActive(true);
}
