// Key names as the window's key events give them ("A", "Left", "Keypad 0", "Space"): what input
// scripts and game code name keys by.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace eng {

// A name a key event can carry: one of NamedKeys(), or the one character a key types (letters in
// upper case).
bool IsKeyName(std::string_view name);
// The key names longer than one character, sorted.
std::span<const std::string_view> NamedKeys();
// The key name `name` was probably meant to be ("a" -> "A", "Spcae" -> "Space"), or empty.
std::string SuggestKeyName(std::string_view name);

}  // namespace eng
