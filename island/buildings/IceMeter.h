// A building's ice, shown above it: a bar that follows its structure's health, a "needs ice" sign
// while it holds too little to let visitors in (and is not melting under them), and a puddle of
// melt water that spreads as the ice goes. An igloo's bar is its in-service bar, on the structure
// of the level it shows; the igloo hides it when it is not in service.
#pragma once
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

class IceBuilder;
class Iglo;

class IceMeter : public eng::Component {
public:
    // One of the two: a rock's or a dock's structure; for an igloo leave empty and set `iglo`.
    eng::Ref<IceBuilder> builder;
    eng::Ref<Iglo> iglo;
    // Optional: the bar (an igloo's is its inServiceProgressBarImage).
    eng::Ref<eng::Image> fill;
    // Optional: the "needs ice" sign.
    eng::Ref<eng::GameObject> needsIceSign;
    // Optional: a flat disc on the ground; its scale at full melt, none at full health.
    eng::Ref<eng::Transform> puddle;
    eng::Vec3 puddleScale{4, 0.02f, 4};
    // Visitors come in above this share of full health (igloos: at it).
    float serveFrom = 0.5f;
    bool serveAtThreshold = false;
    eng::Color okColor{0.31f, 0.76f, 0.97f, 1};
    eng::Color lowColor{1.0f, 0.42f, 0.36f, 1};

    IceBuilder* Structure() const;
    // Health share 0..1 of the structure (0 without one).
    float Share() const;
    // Too little ice to take visitors in, and nobody inside melting it.
    bool NeedsIce() const;

    void LateUpdate() override;

    template <class F> static void Reflect(F& f) {
        f("builder", &IceMeter::builder);
        f("iglo", &IceMeter::iglo);
        f("fill", &IceMeter::fill);
        f("needsIceSign", &IceMeter::needsIceSign);
        f("puddle", &IceMeter::puddle);
        f("puddleScale", &IceMeter::puddleScale);
        f("serveFrom", &IceMeter::serveFrom);
        f("serveAtThreshold", &IceMeter::serveAtThreshold);
        f("okColor", &IceMeter::okColor);
        f("lowColor", &IceMeter::lowColor);
    }

private:
    eng::Image* Bar() const;
};
