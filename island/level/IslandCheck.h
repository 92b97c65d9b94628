// The island's bookkeeping, checked after every frame of a --check run and in tests: every cube, note
// and coin accounted for, every customer in one place, a bounded world, nothing at a non-finite place.
#pragma once
#include <memory>
#include <string>

namespace eng {
class World;
}

class IslandCheck {
public:
    IslandCheck();
    ~IslandCheck();
    IslandCheck(const IslandCheck&) = delete;
    IslandCheck& operator=(const IslandCheck&) = delete;

    // Empty while every rule holds (or no island is loaded), else the broken rule named.
    std::string Check(eng::World& world);

private:
    struct State;
    std::unique_ptr<State> s_;
};
