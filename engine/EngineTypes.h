// The engine's component classes, by the names scene files use. Every executable and test main
// that loads a scene calls one of the Register*Types() functions before it; a second call does nothing.
#pragma once

namespace eng {
class TypeRegistry;
void RegisterEngineTypes();
}  // namespace eng
