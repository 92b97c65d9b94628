// Gives each of a tourist's mesh parts a colour drawn from that part's own candidate list.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Render.h"

// Candidate colours of one renderer.
struct ColorAr {
    std::vector<eng::Color> _colors;
    template <class F> static void Reflect(F& f) { f("_colors", &ColorAr::_colors); }
};

class RandomColorizer : public eng::Component {
public:
    std::vector<eng::Ref<eng::MeshRenderer>> renderers;
    // Entry i holds the candidates of renderer i.
    std::vector<ColorAr> colors;

    void RandomizeColors();

    template <class F> static void Reflect(F& f) {
        f("renderers", &RandomColorizer::renderers);
        f("colors", &RandomColorizer::colors);
        f.Method("RandomizeColors", &RandomColorizer::RandomizeColors);
    }
};
