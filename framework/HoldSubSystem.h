// A step that never ends by itself: when it begins it runs its scene actions (switch on the
// camera follow, show the game's HUD) and then play simply goes on.
#pragma once
#include "engine/SceneEvent.h"
#include "framework/SubSystemQuarn.h"

namespace Quarn::GenericSystems {

class HoldSubSystem : public Quarn::Core::SubSystemQuarn {
public:
    eng::SceneEvent OnStart;

    void StartSubSystem() override { OnStart.Invoke(); }

    template <class F> static void Reflect(F& f) {
        SubSystemQuarn::Reflect(f);
        f("OnStart", &HoldSubSystem::OnStart);
    }
};

}  // namespace Quarn::GenericSystems
