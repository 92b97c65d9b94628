#include "framework/SubSystemQuarn.h"

#include "framework/SubLevel.h"
#include "framework/UIManager.h"

namespace Quarn::Core {

void SubSystemQuarn::OnStopSubSystem() { SetEnabled(false); }

void SubSystemQuarn::Begin(SubLevel& owner) {
    running_ = true;
    owner_ = &owner;
    // A later step may sit switched off in the scene until its turn.
    SetEnabled(true);
    StartSubSystem();
}

void SubSystemQuarn::Leave() {
    running_ = false;
    OnStopSubSystem();
}

void SubSystemQuarn::EndSubSystem(bool fail) {
    if (!running_) return;
    if (fail) {
        // The sub-level does not advance: the fail screen offers a retry of the whole level.
        running_ = false;
        if (auto* ui = UIManager::instance.Get()) ui->ShowEndLevel(true);
        OnStopSubSystem();
        return;
    }
    if (SubLevel* level = owner_.Get()) {
        level->GoNextSubSystem();
    } else {
        Leave();
    }
}

}  // namespace Quarn::Core
