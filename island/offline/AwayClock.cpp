/*
 * Takes the time from the first source that has one: the function given to Set, then the number in
 * $ICE_NOW, then the system clock.
 */
#include "island/offline/AwayClock.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

namespace offline {

namespace {
// Static inside the function, so it is built on first use and is ready even for a Set made during
// static initialisation.
std::function<int64_t()>& Override() {
    static std::function<int64_t()> clock;
    return clock;
}

// $ICE_NOW, read once; a value that is not a whole number is said once and ignored.
const int64_t* FromEnvironment() {
    static const int64_t* value = [] () -> const int64_t* {
        const char* env = std::getenv("ICE_NOW");
        if (!env || !*env) return nullptr;
        static int64_t parsed = 0;
        try {
            size_t used = 0;
            parsed = std::stoll(env, &used);
            // stoll stops at the first character it can't use: "12x" parses as 12 with used = 2
            // against a length of 3, so it falls through to the message.
            if (used == std::string(env).size()) return &parsed;
        } catch (const std::exception&) {
        }
        std::cerr << "ice-island: ICE_NOW=" << env << " is not a whole number of seconds; using the real clock\n";
        return nullptr;
    }();
    return value;
}
}  // namespace

int64_t AwayClock::Now() {
    if (Override()) return Override()();
    if (const int64_t* fixed = FromEnvironment()) return *fixed;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void AwayClock::Set(std::function<int64_t()> clock) { Override() = std::move(clock); }

}  // namespace offline
