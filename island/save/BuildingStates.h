// Building and mine states, 32-bit as they are stored in the island save.
#pragma once
#include <array>
#include <cstdint>

enum class E_IgloStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
enum class E_IceDockStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
// The penguin rock's states.
enum class E_BuildingStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
enum class E_IceMineStates : int32_t { buyPhase = 0, working = 1 };

// The values a scene may give them.
template <class E> constexpr auto BuildingStateValues() { return std::array{E::UnBuildable, E::Building, E::InService, E::Melted}; }
constexpr auto EnumValues(E_IgloStates) { return BuildingStateValues<E_IgloStates>(); }
constexpr auto EnumValues(E_IceDockStates) { return BuildingStateValues<E_IceDockStates>(); }
constexpr auto EnumValues(E_BuildingStates) { return BuildingStateValues<E_BuildingStates>(); }
constexpr auto EnumValues(E_IceMineStates) { return std::array{E_IceMineStates::buyPhase, E_IceMineStates::working}; }
