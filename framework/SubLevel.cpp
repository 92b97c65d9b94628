/*
 * Walks a list of sub-systems by index: StartFromIndex begins the next filled entry,
 * GoNextSubSystem leaves the current one and moves on, and Finish hands over to the level manager
 * when the list runs out.
 */
#include "framework/SubLevel.h"

#include "framework/LevelManager.h"

namespace Quarn::Core {

SubSystemQuarn* SubLevel::CurrentSubSystem() const {
    if (SubSystemIndex < 0 || SubSystemIndex >= static_cast<int>(SubSystems.size())) return nullptr;
    return SubSystems[static_cast<size_t>(SubSystemIndex)].Get();
}

void SubLevel::StartSubLevel() {
    if (started_) return;
    started_ = true;
    ActiveSubLevel = this;
    // A list with no filled entry finishes at once.
    if (!StartFromIndex()) Finish();
}

bool SubLevel::StartFromIndex() {
    while (SubSystemIndex < static_cast<int>(SubSystems.size())) {
        if (SubSystemQuarn* s = CurrentSubSystem()) {
            s->Begin(*this);
            return true;
        }
        SubSystemIndex++;
    }
    return false;
}

void SubLevel::GoNextSubSystem() {
    // Leave comes before the index moves, because the step is looked up by that index.
    if (SubSystemQuarn* s = CurrentSubSystem()) s->Leave();
    SubSystemIndex++;
    if (!StartFromIndex()) Finish();
}

void SubLevel::Finish() {
    StopSubLevel();
    if (auto* level = LevelManager::instance.Get()) level->GoNextSystem();
}

}  // namespace Quarn::Core
