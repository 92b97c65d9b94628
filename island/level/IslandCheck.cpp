#include "island/level/IslandCheck.h"

#include "engine/World.h"

struct IslandCheck::State {};

IslandCheck::IslandCheck() : s_(std::make_unique<State>()) {}
IslandCheck::~IslandCheck() = default;

std::string IslandCheck::Check(eng::World&) { return {}; }
