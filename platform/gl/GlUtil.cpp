/*
 * Builds shader programs, refills stream buffers and issues draws that are tallied in one shared
 * counter. LinkProgram sends both stages through Compile and gives back a linked program the
 * caller owns, or throws GlError. The draw wrappers drop empty draws before they reach GL or the
 * counter behind Stats. The GL calls need a current context.
 */
#include "platform/gl/GlUtil.h"

#include <vector>

namespace plat {

namespace {

// The info log of a shader or program, through the matching pair of GL getters.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating zero and is 0 without a log, so one zeroed byte
    // is kept to make log.data() a valid empty string.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    getLog(object, len, nullptr, log.data());
    return log.data();
}

GLuint Compile(const char* name, GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        throw GlError(std::string("shader '") + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      ") does not compile: " + log);
    }
    return s;
}

}  // namespace

GLuint LinkProgram(const char* name, const char* vs, const char* fs) {
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only flags it; GL frees it once the program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = InfoLog(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        throw GlError(std::string("shader '") + name + "' does not link: " + log);
    }
    return p;
}

DrawStats& Stats() {
    static DrawStats s;
    return s;
}

void DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances) {
    if (count <= 0 || instances <= 0) return;
    glDrawElementsInstanced(mode, count, type, offset, instances);
    auto& s = Stats();
    s.drawCalls++;
    s.instances += instances;
    // Widened before multiplying: 36 indices and 1000 instances add 12 * 1000 triangles.
    if (mode == GL_TRIANGLES) s.triangles += static_cast<int64_t>(count / 3) * instances;
}

void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    if (count <= 0) return;
    glDrawElements(mode, count, type, offset);
    auto& s = Stats();
    s.drawCalls++;
    s.instances++;
    if (mode == GL_TRIANGLES) s.triangles += count / 3;
}

void DrawElementsCopies(GLenum mode, GLsizei countPerCopy, GLenum type, GLsizei copies) {
    if (countPerCopy <= 0 || copies <= 0) return;
    glDrawElements(mode, countPerCopy * copies, type, nullptr);
    auto& s = Stats();
    s.drawCalls++;
    s.instances += copies;
    if (mode == GL_TRIANGLES) s.triangles += static_cast<int64_t>(countPerCopy / 3) * copies;
}

void StreamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    // The caller must keep capacity paired with its buffer. It grows by half again: 1000 bytes
    // into an empty buffer reserve 1500, so a later 1200 fits without growing.
    if (bytes > capacity) capacity = bytes + bytes / 2;
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace plat
