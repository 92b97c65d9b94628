// A fingerprint of the game state: the same seed and input script give the same value, run after run.
#pragma once
#include <cstdint>
#include <string>

namespace eng {

class World;

// FNV-1a over every object in creation order (name, tag, shown or hidden, world position, rotation
// and scale) and each of its components (class, switched on or off, every reflected field).
uint64_t StateHash(const World& world);
// 16 lowercase hex digits.
std::string HashHex(uint64_t h);

}  // namespace eng
