// The upgrade cards' feedback: a squeeze for a purchase, a double twitch for a refusal.
#pragma once
#include "engine/GameObject.h"

namespace UpgradeBumps {
// 0.8 over 0.075 s, back to 1 over 0.075 s.
void Success(eng::Transform* card);
// 1.1 and back in 0.05 s, twice: at once and 0.1 s later.
void Fail(eng::Transform* card);
// A refused purchase: the failure haptic and the twitch (in the order the card asks for) and its sound.
void Refuse(eng::Transform* card, bool hapticFirst);
}  // namespace UpgradeBumps
