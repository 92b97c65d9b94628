// A stage of a level: its sub-systems run one after another, and when the last one ends the
// level manager moves on.
#pragma once
#include <vector>

#include "engine/Reflect.h"
#include "framework/SubSystemQuarn.h"

namespace Quarn::Core {

class SubLevel : public eng::Component {
public:
    static inline eng::Ref<SubLevel> ActiveSubLevel;

    std::vector<eng::Ref<SubSystemQuarn>> SubSystems;

    // Makes this the active sub-level and starts its first sub-system (once).
    virtual void StartSubLevel();
    // Called when the last sub-system has ended, before the level manager moves on.
    virtual void StopSubLevel() {}

    // Stops the running sub-system and starts the next, or reports this sub-level as done.
    void GoNextSubSystem();

    int subSystemIndex() const { return SubSystemIndex; }
    bool started() const { return started_; }
    SubSystemQuarn* CurrentSubSystem() const;

    template <class F> static void Reflect(F& f) { f("SubSystems", &SubLevel::SubSystems); }

private:
    // Starts entries from SubSystemIndex on, skipping empty ones; false when none is left.
    bool StartFromIndex();
    void Finish();

    int SubSystemIndex = 0;
    bool started_ = false;
};

}  // namespace Quarn::Core
