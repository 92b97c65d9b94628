#include "island/customers/RandomColorizer.h"

#include "engine/Random.h"
#include "engine/Reflect.h"

void RandomColorizer::RandomizeColors() {
    // Every renderer owns its material, so one figure's colours never show on another.
    for (size_t i = 0; i < renderers.size() && i < colors.size(); i++) {
        eng::MeshRenderer* r = renderers[i].Get();
        const auto& candidates = colors[i]._colors;
        if (!r || candidates.empty()) continue;
        const int pick = eng::Random::Range(0, static_cast<int>(candidates.size()));
        r->material.SetColor(candidates[static_cast<size_t>(pick)]);
    }
}
