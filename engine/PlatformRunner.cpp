/*
 * Holds one window loop and its name in a single process-wide slot, which Register fills and Run
 * hands the host to.
 */
#include "engine/PlatformRunner.h"

#include <stdexcept>

namespace eng {

namespace {
struct Registered {
    std::string name;
    PlatformRunner::Loop loop;
};
// Function-local: platform/ registers from a static initialiser.
Registered& Slot() {
    static Registered r;
    return r;
}
}  // namespace

void PlatformRunner::Register(std::string name, Loop loop) {
    // A later registration replaces the earlier one.
    Slot().name = std::move(name);
    Slot().loop = std::move(loop);
}

bool PlatformRunner::Available() { return static_cast<bool>(Slot().loop); }

// Empty until something registers.
const std::string& PlatformRunner::Name() { return Slot().name; }

int PlatformRunner::Run(PlatformHost& host) {
    // Available() tells beforehand whether this would throw.
    if (!Slot().loop) throw std::logic_error("no window platform registered");
    return Slot().loop(host);
}

}  // namespace eng
