// The root of a level: its sub-levels in play order. Derived levels (the island's) override
// InitLevel and call this one first.
#pragma once
#include <vector>

#include "engine/Reflect.h"
#include "framework/SubLevel.h"

namespace Quarn::Core {

class LevelManager : public eng::Component {
public:
    // The level manager initialised last.
    static inline eng::Ref<LevelManager> instance;

    std::vector<eng::Ref<SubLevel>> Sublevels;

    virtual void InitLevel();
    // A sub-level ran out of sub-systems: advance; past the last one the level is won.
    void GoNextSystem();
    // Starts the sub-level GoNextSystem advanced to (the next-stage button). Does nothing when
    // there is none or it already runs.
    void StartCurrentSubLevel();

    int currentSubLevelIndex() const { return CurrentSubLevelIndex; }

    template <class F> static void Reflect(F& f) {
        f("Sublevels", &LevelManager::Sublevels);
        f.Method("InitLevel", &LevelManager::InitLevel);
    }

private:
    int CurrentSubLevelIndex = 0;
};

}  // namespace Quarn::Core
