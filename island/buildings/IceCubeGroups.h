// One horizontal layer of a melting ice structure.
#pragma once
#include <vector>

#include "engine/Object.h"

class BuildCube;

struct IceCubeGroups {
    // The layer's share of the structure's total health.
    float GroupHealth = 0;
    std::vector<eng::Ref<BuildCube>> cubes;
    // Local height of the first block put into the layer.
    float height = 0;

    template <class F> static void Reflect(F& f) {
        f("GroupHealth", &IceCubeGroups::GroupHealth);
        f("cubes", &IceCubeGroups::cubes);
        f("height", &IceCubeGroups::height);
    }
};
