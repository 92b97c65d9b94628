// A customer's movement and activity states, 32-bit like the other game enums.
#pragma once
#include <array>
#include <cstdint>

enum class E_CustomerMovementState : int32_t { nothing = 0, roaming = 1, inLine = 2, inBuilding = 3, lefting = 4 };
enum class E_CustomerActionState : int32_t { nothing = 0, fishing = 1, camera = 2, lying = 3 };

// The values a scene may give them.
constexpr auto EnumValues(E_CustomerMovementState) {
    using S = E_CustomerMovementState;
    return std::array{S::nothing, S::roaming, S::inLine, S::inBuilding, S::lefting};
}
constexpr auto EnumValues(E_CustomerActionState) {
    using S = E_CustomerActionState;
    return std::array{S::nothing, S::fishing, S::camera, S::lying};
}
