#pragma once

namespace MacroLibrary {
// Maps a value linearly from one range onto another, unclamped.
inline float Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}
}  // namespace MacroLibrary
