#include "framework/CounterSubSystem.h"

#include "engine/Input.h"
#include "framework/GameManager.h"
#include "framework/SaveLoadSystem.h"

namespace Quarn::Example {

void CounterSubSystem::Update() {
    // A step waiting for its turn (or already ended) must not count or end anything.
    if (!IsRunning()) return;
    if (eng::Input::GetKeyDown("S")) {
        if (auto* cam = Quarn::Core::GameManager::Cam.Get()) {
            eng::Transform* t = cam->transform();
            t->SetPosition(t->position() - t->forward());
        }
    }
    if (eng::Input::GetMouseButtonDown(1)) {
        // Lost: a primary click in the same frame must not also count or win.
        EndSubSystem(true);
        return;
    }
    // A press a button took belongs to the UI, not to the count.
    if (eng::Input::GetMouseButtonDown(0) && !eng::Input::pointerConsumed()) {
        counter++;
        if (auto* save = SaveLoadSystem::instance.get()) save->IngameScore(save->IngameScore() + 300);
        if (counter == 5) EndSubSystem(false);
    }
}

}  // namespace Quarn::Example
