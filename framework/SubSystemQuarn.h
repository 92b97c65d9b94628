// One step of play inside a sub-level (a camera shot, a counting game). Its sub-level starts it;
// it ends itself once, as won or lost.
#pragma once
#include "engine/Reflect.h"

namespace Quarn::Core {

class SubLevel;

class SubSystemQuarn : public eng::Component {
public:
    bool AmILastSubSystem = false;

    // Called by the sub-level when this step begins; steps override it to start their work.
    virtual void StartSubSystem() {}
    // Called when the step is left: switches the component off.
    virtual void OnStopSubSystem();

    // Ends the step. Ignored unless the step is running, so a late or second call can never
    // stop the step after it or run the sub-level past its list.
    void EndSubSystem(bool fail);

    // Between its start and its end.
    bool IsRunning() const { return running_; }

    template <class F> static void Reflect(F& f) { f("AmILastSubSystem", &SubSystemQuarn::AmILastSubSystem); }

private:
    friend class SubLevel;
    void Begin(SubLevel& owner);
    void Leave();

    bool running_ = false;
    eng::Ref<SubLevel> owner_;
};

}  // namespace Quarn::Core
