// Building and mine states, 32-bit as they are stored in the island save.
#pragma once
#include <cstdint>

enum class E_IgloStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
enum class E_IceDockStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
// The penguin rock's states.
enum class E_BuildingStates : int32_t { UnBuildable = 0, Building = 1, InService = 2, Melted = 3 };
enum class E_IceMineStates : int32_t { buyPhase = 0, working = 1 };
