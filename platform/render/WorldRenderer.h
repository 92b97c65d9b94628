// Draws a WorldPass: every primitive kind in one call for the solid copies (round kinds in two: the
// copies big on screen with the full mesh, the small ones with the small mesh) and one for the
// see-through ones (each a run of a replicated mesh, up to the uniform block's room per call), then
// contact shadows and particles in one instanced call each.
#pragma once
#include <array>
#include <vector>

#include "platform/gl/GL.h"
#include "platform/render/RenderFrame.h"

namespace plat {

class WorldRenderer {
public:
    WorldRenderer();  // needs a current GL context; throws GlError
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Draws into the bound framebuffer of `screen` pixels. `time` animates the fire glow.
    void Draw(const WorldPass& pass, eng::Vec2 screen, float time);

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;  // of one copy
        GLenum indexType = GL_UNSIGNED_SHORT;
        size_t copies = 0;       // how many copies the buffers hold
        float bottom = 0;
        MeshData shape;          // one copy, to grow the buffers from
    };
    // One copy's data exactly as the lit shader's uniform block lays it out (std140: the normal
    // matrix's columns padded to four floats).
    struct GpuInstance {
        float model[16];
        float normal[12];
        float color[4];
        float params[4];
    };
    struct Batch {
        Primitive kind;
        Detail detail;
        size_t first, count;
        bool transparent;
    };

    // The mesh's buffers hold at least `copies` copies of its shape, each vertex tagged with its copy.
    void EnsureCopies(Mesh& m, size_t copies);
    void DrawShadows(const WorldPass& pass, const eng::Mat4& viewProj);
    void DrawParticles(const WorldPass& pass, const eng::Mat4& viewProj);

    Mesh& MeshFor(Primitive kind, Detail detail) {
        return meshes_[static_cast<size_t>(kind)][static_cast<size_t>(detail)];
    }

    std::array<std::array<Mesh, 2>, static_cast<size_t>(Primitive::Count)> meshes_;  // by kind, then detail
    GLuint lit_ = 0, shadow_ = 0, particle_ = 0;
    struct {
        GLint viewProj, bottom, lightDir, lightColor, sky, ground, cameraPos, time;
    } litU_{};
    GLint shadowViewProj_ = -1, particleViewProj_ = -1, particleRight_ = -1, particleUp_ = -1;

    GLuint copyBuffer_ = 0;
    size_t copyCapacity_ = 0;
    size_t maxCopies_ = 0;  // per draw: what one uniform block holds
    size_t copyUnit_ = 1;   // a draw's first copy is a multiple of this (the driver's offset alignment)
    GLuint quadVbo_ = 0, quadIbo_ = 0;
    GLuint shadowVao_ = 0, shadowBuffer_ = 0;
    size_t shadowCapacity_ = 0;
    GLuint particleVao_ = 0, particleBuffer_ = 0;
    size_t particleCapacity_ = 0;

    std::vector<GpuInstance> scratch_;
    std::vector<Batch> batches_;
    std::vector<std::pair<float, const MeshInstance*>> sorted_;
    std::vector<float> floats_;
};

}  // namespace plat
