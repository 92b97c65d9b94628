// Building and mine states, 32-bit as they are stored in the island save.
#pragma once
#include <array>
#include <cstdint>

// Every paid building's state: the igloo's, the rock's and the dock's are one and the same.
enum class E_BuildingStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
// The names the save's records give the igloo's and the dock's states (the same values).
using E_IgloStates = E_BuildingStates;
using E_IceDockStates = E_BuildingStates;
enum class E_IceMineStates : int32_t { buyPhase = 0, working = 1 };

// The values a scene may give them.
constexpr auto EnumValues(E_BuildingStates) {
    return std::array{E_BuildingStates::UnBuildable, E_BuildingStates::Building, E_BuildingStates::InService,
                      E_BuildingStates::Melted};
}
constexpr auto EnumValues(E_IceMineStates) { return std::array{E_IceMineStates::buyPhase, E_IceMineStates::working}; }
