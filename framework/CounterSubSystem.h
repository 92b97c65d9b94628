// The framework's example step: five primary clicks win it, a secondary click loses it.
#pragma once
#include "framework/SubSystemQuarn.h"

namespace Quarn::Example {

class CounterSubSystem : public Quarn::Core::SubSystemQuarn {
public:
    int counter = 0;

    void Update() override;

    template <class F> static void Reflect(F& f) {
        SubSystemQuarn::Reflect(f);
        f("counter", &CounterSubSystem::counter);
    }
};

}  // namespace Quarn::Example
