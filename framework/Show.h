// Shows or hides a scene object held by reference; a reference to nothing is skipped, as the
// screens are built from scene links that may be left empty.
#pragma once
#include "engine/GameObject.h"

namespace Quarn::Core {

inline void Show(const eng::Ref<eng::GameObject>& go, bool on) {
    if (eng::GameObject* g = go.Get()) g->SetActive(on);
}

}  // namespace Quarn::Core
