// The framework's component classes, by the names scene files use, after the engine's.
#pragma once

void RegisterFrameworkTypes();
