// Small GL helpers: shader programs with readable compile errors, and the draw-call counter
// the render benchmark reports.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/gl/GL.h"

namespace plat {

struct GlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Compiles and links a vertex + fragment pair; throws GlError with the driver's log and the
// program's name.
GLuint LinkProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Counts every draw call issued through these wrappers since the last Reset.
struct DrawStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int instances = 0;
    void Reset() { *this = {}; }
};
DrawStats& Stats();

void DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances);
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
// One draw of the first `copies` copies of a replicated mesh (the bound index buffer holds the
// copies one after another, `countPerCopy` indices each); counted as that many instances.
void DrawElementsCopies(GLenum mode, GLsizei countPerCopy, GLenum type, GLsizei copies);

// Uploads `bytes` into a stream buffer, growing it as needed (orphaning the old storage, which
// avoids a stall on drivers that are still reading last frame's data).
void StreamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);

}  // namespace plat
