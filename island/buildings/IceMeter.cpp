/*
 * Redraws a building's bar, sign and puddle from its structure's health share each LateUpdate. A
 * set iglo takes precedence over builder and fill, and its level is looked up on every call, so
 * the meter follows a level switch.
 */
#include "island/buildings/IceMeter.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflect.h"
#include "island/buildings/IceBuilder.h"
#include "island/buildings/Iglo.h"
#include "island/buildings/IgloBuildScript.h"

namespace {
// Below this a puddle is not drawn at all.
constexpr float kNoPuddle = 0.02f;
}  // namespace

IceBuilder* IceMeter::Structure() const {
    if (Iglo* i = iglo.Get()) {
        IgloBuildScript* level = i->CurrentLevel();
        return level ? level->builder.Get() : nullptr;
    }
    return builder.Get();
}

eng::Image* IceMeter::Bar() const {
    if (Iglo* i = iglo.Get()) return i->inServiceProgressBarImage.Get();
    return fill.Get();
}

float IceMeter::Share() const {
    IceBuilder* b = Structure();
    return b ? std::clamp(b->CurrentHealthPercent(), 0.0f, 1.0f) : 0.0f;
}

bool IceMeter::NeedsIce() const {
    IceBuilder* b = Structure();
    if (!b || b->_melting) return false;
    if (Iglo* i = iglo.Get(); i && i->currentState != E_IgloStates::InService) return false;
    const float share = Share();
    // At a share of exactly serveFrom, say 0.5, the sign shows unless serveAtThreshold is set.
    return serveAtThreshold ? share < serveFrom : share <= serveFrom;
}

void IceMeter::LateUpdate() {
    const float share = Share();
    const bool needs = NeedsIce();
    if (eng::Image* bar = Bar()) {
        bar->fillAmount = share;
        const eng::Color c = needs ? lowColor : okColor;
        // Only the hue changes; the bar keeps its own alpha.
        bar->color = {c.r, c.g, c.b, bar->color.a};
    }
    if (eng::GameObject* sign = needsIceSign.Get(); sign && sign->activeSelf() != needs) sign->SetActive(needs);
    if (eng::Transform* p = puddle.Get()) {
        // Without a structure the share is 0, which would otherwise draw a full puddle.
        const float melt = Structure() ? 1 - share : 0;
        const bool show = melt > kNoPuddle;
        if (p->gameObject()->activeSelf() != show) p->gameObject()->SetActive(show);
        // Spreads fast at first, then slower: a little melt already leaves a film of water.
        const float k = std::sqrt(melt);
        // At share 0.75, melt is 0.25 and k is 0.5, so a puddleScale.x of 4 gives 2; the thickness
        // y stays fixed.
        if (show) p->localScale = eng::Vec3(puddleScale.x * k, puddleScale.y, puddleScale.z * k);
    }
}
