/*
 * Steps through the sub-levels with one index: InitLevel flags the final step and starts index 0,
 * GoNextSystem moves the index and shows a panel, and StartCurrentSubLevel starts what the index
 * then points to.
 */
#include "framework/LevelManager.h"

#include "framework/UIManager.h"

namespace Quarn::Core {

void LevelManager::InitLevel() {
    instance = this;
    // Null entries are skipped from the back; the first sub-level found ends the search, even with
    // no sub-system set.
    for (auto it = Sublevels.rbegin(); it != Sublevels.rend(); ++it) {
        SubLevel* last = it->Get();
        if (!last) continue;
        for (auto s = last->SubSystems.rbegin(); s != last->SubSystems.rend(); ++s)
            if (SubSystemQuarn* step = s->Get()) {
                step->AmILastSubSystem = true;
                break;
            }
        break;
    }
    CurrentSubLevelIndex = 0;
    StartCurrentSubLevel();
}

void LevelManager::GoNextSystem() {
    CurrentSubLevelIndex++;
    auto* ui = UIManager::instance.Get();
    // >=: a hand-over can never step past the list and miss the win screen.
    if (CurrentSubLevelIndex >= static_cast<int>(Sublevels.size())) {
        if (ui) ui->ShowEndLevel(false);
    } else if (ui) {
        ui->ShowGoNextSystemPanel();
    }
}

void LevelManager::StartCurrentSubLevel() {
    if (CurrentSubLevelIndex < 0 || CurrentSubLevelIndex >= static_cast<int>(Sublevels.size())) return;
    SubLevel* sub = Sublevels[static_cast<size_t>(CurrentSubLevelIndex)].Get();
    if (!sub) {
        // An empty slot counts as finished: index 1 becomes 2 and the panel shows again.
        GoNextSystem();
        return;
    }
    if (!sub->started()) sub->StartSubLevel();
}

}  // namespace Quarn::Core
