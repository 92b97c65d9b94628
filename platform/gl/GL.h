// The one place GL headers come in. Everything under platform/render sticks to what OpenGL ES 3.0
// and WebGL 2 have in common, so the same drawing code serves the desktop window and the browser.
#pragma once
#include <GLES3/gl3.h>
