#include "platform/render/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

#include "platform/gl/GlUtil.h"
#include "platform/render/Shaders.h"

namespace plat {

using eng::Mat4;
using eng::Vec3;

namespace {

bool IsTransparent(const MeshInstance& m) { return m.color.a < 0.999f || m.melt > 0.001f; }

// Flat shapes are seen from both sides; solids only from outside.
bool DoubleSided(Primitive p) { return p == Primitive::Plane || p == Primitive::Quad; }

// A solid round copy drawn smaller than this (its half-height in drawing pixels) takes the small mesh:
// its outline is then less than a pixel off the full one's (0.8 px at most).
constexpr float kSmallBelowPixels = 24;

float LargestScale(const MeshInstance& m) {
    return std::max({glm::length(Vec3(m.model[0])), glm::length(Vec3(m.model[1])), glm::length(Vec3(m.model[2]))});
}

// Radius of a sphere round each shape in its own space: the solids fit the unit cube, the plane is
// 10 x 10 (melting only shrinks them).
float LocalRadius(Primitive p) { return p == Primitive::Plane ? 7.08f : 0.87f; }

// The camera's view volume as six inward planes (from the rows of the view-projection matrix): the
// camera sees a corner of the island, and a software rasteriser or a phone's GPU pays for every
// vertex it is handed.
struct Frustum {
    std::array<eng::Vec4, 6> planes;
    explicit Frustum(const Mat4& m) {
        const eng::Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
            r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    bool Sees(const MeshInstance& m, Primitive kind) const {
        const Vec3 c(m.model[3]);
        const float r = LocalRadius(kind) * LargestScale(m);
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

}  // namespace

WorldRenderer::WorldRenderer() {
    // As many copies per draw as the driver's uniform block holds (16 KB at least, 64 KB on most),
    // capped so the replicated meshes stay small; each draw's first copy on an offset it accepts.
    GLint maxBlock = 16384, align = 256;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maxBlock);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    copyUnit_ = std::lcm(sizeof(GpuInstance), static_cast<size_t>(std::max(align, 1))) / sizeof(GpuInstance);
    const size_t fit = std::min<size_t>(static_cast<size_t>(std::max(maxBlock, 16384)) / sizeof(GpuInstance), 512);
    maxCopies_ = std::max(copyUnit_, fit / copyUnit_ * copyUnit_);
    const std::string litVertex =
        "#version 300 es\n#define MAX_COPIES " + std::to_string(maxCopies_) + "\n" + shaders::kLitVertex;
    lit_ = LinkProgram("lit", litVertex.c_str(), shaders::kLitFragment);
    const GLuint block = glGetUniformBlockIndex(lit_, "Copies");
    if (block == GL_INVALID_INDEX) throw GlError("shader 'lit' has no uniform block 'Copies'");
    glUniformBlockBinding(lit_, block, 0);
    litU_.viewProj = glGetUniformLocation(lit_, "uViewProj");
    litU_.bottom = glGetUniformLocation(lit_, "uBottom");
    litU_.lightDir = glGetUniformLocation(lit_, "uLightDir");
    litU_.lightColor = glGetUniformLocation(lit_, "uLightColor");
    litU_.sky = glGetUniformLocation(lit_, "uSky");
    litU_.ground = glGetUniformLocation(lit_, "uGround");
    litU_.cameraPos = glGetUniformLocation(lit_, "uCameraPos");
    litU_.time = glGetUniformLocation(lit_, "uTime");
    shadow_ = LinkProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    shadowViewProj_ = glGetUniformLocation(shadow_, "uViewProj");
    particle_ = LinkProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    particleViewProj_ = glGetUniformLocation(particle_, "uViewProj");
    particleRight_ = glGetUniformLocation(particle_, "uRight");
    particleUp_ = glGetUniformLocation(particle_, "uUp");

    glGenBuffers(1, &copyBuffer_);
    for (size_t i = 0; i < meshes_.size() * 2; i++) {
        const auto kind = static_cast<Primitive>(i / 2);
        const auto detail = static_cast<Detail>(i % 2);
        if (detail == Detail::Small && !IsRound(kind)) continue;
        Mesh& m = MeshFor(kind, detail);
        m.shape = BuildPrimitive(kind, detail);
        m.indexCount = static_cast<GLsizei>(m.shape.indices.size());
        m.bottom = m.shape.bottom;
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex) + sizeof(float));
        glEnableVertexAttribArray(shaders::kPos);
        glVertexAttribPointer(shaders::kPos, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(shaders::kCopy);
        glVertexAttribPointer(shaders::kCopy, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(sizeof(MeshVertex)));
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        EnsureCopies(m, 1);
    }

    // A unit quad (corners at +-1) shared by shadows and particles.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const uint16_t quadIdx[] = {0, 1, 2, 0, 2, 3};
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glGenBuffers(1, &quadIbo_);
    auto makeQuadVao = [&](GLuint& vao, GLuint& buffer, int instanceFloats, std::initializer_list<int> sizes) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        GLuint slot = 1;
        size_t offset = 0;
        for (int n : sizes) {
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, instanceFloats * 4,
                                  reinterpret_cast<const void*>(offset * 4));
            glVertexAttribDivisor(slot, 1);
            offset += static_cast<size_t>(n);
            slot++;
        }
    };
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIdx), quadIdx, GL_STATIC_DRAW);
    makeQuadVao(shadowVao_, shadowBuffer_, 5, {4, 1});
    makeQuadVao(particleVao_, particleBuffer_, 8, {4, 4});
    glBindVertexArray(0);
}

WorldRenderer::~WorldRenderer() {
    for (auto& details : meshes_)
        for (auto& m : details) {
            glDeleteVertexArrays(1, &m.vao);  // names of 0 (a shape with one detail) are ignored
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
    GLuint buffers[] = {copyBuffer_, quadVbo_, quadIbo_, shadowBuffer_, particleBuffer_};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {shadowVao_, particleVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteProgram(lit_);
    glDeleteProgram(shadow_);
    glDeleteProgram(particle_);
}

void WorldRenderer::EnsureCopies(Mesh& m, size_t copies) {
    if (copies <= m.copies) return;
    // Grown in steps so a crowd that keeps growing rebuilds the buffers a few times only.
    size_t n = 1;
    while (n < copies) n *= 2;
    n = std::max(copies, std::min(n, maxCopies_));
    const size_t verts = m.shape.vertices.size();
    std::vector<float> vertices;
    vertices.reserve(verts * n * 7);
    for (size_t c = 0; c < n; c++)
        for (const MeshVertex& v : m.shape.vertices)
            vertices.insert(vertices.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                             static_cast<float>(c)});
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    auto upload = [&](auto zero) {
        std::vector<decltype(zero)> indices;
        indices.reserve(m.shape.indices.size() * n);
        for (size_t c = 0; c < n; c++)
            for (uint16_t i : m.shape.indices) indices.push_back(static_cast<decltype(zero)>(i + c * verts));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(zero)), indices.data(),
                     GL_STATIC_DRAW);
    };
    // Short indices while they reach (half the bytes for the vertex stage to read).
    m.indexType = verts * n <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (m.indexType == GL_UNSIGNED_SHORT) upload(uint16_t{});
    else upload(uint32_t{});
    m.copies = n;
}

void WorldRenderer::Draw(const WorldPass& pass, eng::Vec2 screen, float time) {
    const Mat4 viewProj = pass.projection * pass.view;
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glDepthMask(GL_TRUE);
    if (pass.clearColor) {
        glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Gather what the camera can see: solids per kind, then see-through ones per kind, far to near.
    const Frustum frustum(viewProj);
    // A copy's half-height on screen, in drawing pixels, is its world half-height times this over its
    // clip w (the camera distance for a perspective, 1 for an orthographic camera).
    const float pixelsPerUnit = pass.projection[1][1] * screen.y * 0.5f;
    const eng::Vec4 clipW(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    auto small = [&](const MeshInstance& m) {
        const float w = std::abs(glm::dot(clipW, m.model[3]));
        return 0.5f * LargestScale(m) * pixelsPerUnit < kSmallBelowPixels * w;
    };
    scratch_.clear();
    batches_.clear();
    auto push = [&](const MeshInstance& m) {
        GpuInstance g;
        std::memcpy(g.model, &m.model[0][0], sizeof g.model);
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m.model)));
        for (int c = 0; c < 3; c++) {
            std::memcpy(g.normal + 4 * c, &n[c][0], 3 * sizeof(float));
            g.normal[4 * c + 3] = 0;
        }
        g.color[0] = m.color.r;
        g.color[1] = m.color.g;
        g.color[2] = m.color.b;
        g.color[3] = m.color.a;
        g.params[0] = m.melt;
        g.params[1] = m.fire;
        g.params[2] = g.params[3] = 0;
        scratch_.push_back(g);
    };
    for (int pass2 = 0; pass2 < 2; pass2++) {
        const bool transparent = pass2 == 1;
        for (size_t k = 0; k < pass.meshes.size(); k++) {
            // Solids near to far, so hidden pixels fail the depth test before shading; see-through
            // ones far to near, so they blend over what is behind them.
            sorted_.clear();
            for (const auto& m : pass.meshes[k])
                if (IsTransparent(m) == transparent && frustum.Sees(m, static_cast<Primitive>(k))) {
                    const eng::Vec4 v = pass.view * m.model[3];
                    sorted_.emplace_back(transparent ? -v.z : v.z, &m);
                }
            std::sort(sorted_.begin(), sorted_.end(), [](auto& a, auto& b) { return a.first < b.first; });
            if (sorted_.empty()) continue;
            const auto kind = static_cast<Primitive>(k);
            // Small solid round copies are a draw of their own (still near to far); see-through ones
            // keep the full mesh, so one draw keeps their far-to-near order.
            auto full = sorted_.end();
            if (!transparent && IsRound(kind))
                full =
                    std::stable_partition(sorted_.begin(), sorted_.end(), [&](auto& e) { return !small(*e.second); });
            auto emit = [&](auto begin, auto end, Detail detail) {
                if (begin == end) return;
                // Each draw's copies start where the driver lets a uniform block start.
                while (scratch_.size() % copyUnit_) scratch_.emplace_back();
                const size_t first = scratch_.size();
                for (auto it = begin; it != end; ++it) push(*it->second);
                batches_.push_back({kind, detail, first, scratch_.size() - first, transparent});
            };
            emit(sorted_.begin(), full, Detail::Full);
            emit(full, sorted_.end(), Detail::Small);
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The world is left-handed (+z forward): outward faces reach the screen clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glUseProgram(lit_);
    const size_t blockBytes = maxCopies_ * sizeof(GpuInstance);
    if (!scratch_.empty()) {
        // Every draw binds a whole block (the browser checks that a bound block is backed in full),
        // so the buffer reaches a block past the last draw's first copy.
        size_t needed = scratch_.size() * sizeof(GpuInstance);
        for (const Batch& b : batches_)
            needed = std::max(needed, ((b.first + (b.count - 1) / maxCopies_ * maxCopies_) * sizeof(GpuInstance)) + blockBytes);
        glBindBuffer(GL_UNIFORM_BUFFER, copyBuffer_);
        if (needed > copyCapacity_) copyCapacity_ = needed + needed / 2;
        // Orphaned every frame: a driver still reading last frame's copies does not stall us.
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(copyCapacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(scratch_.size() * sizeof(GpuInstance)),
                        scratch_.data());
        glUniformMatrix4fv(litU_.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        const Vec3 toLight = -glm::normalize(pass.light.direction);
        glUniform3f(litU_.lightDir, toLight.x, toLight.y, toLight.z);
        // Tuned so a lit top face shows about its authored colour, sides a step darker.
        const float li = pass.light.intensity * 0.6f;
        glUniform3f(litU_.lightColor, pass.light.color.r * li, pass.light.color.g * li, pass.light.color.b * li);
        glUniform3f(litU_.sky, 0.42f, 0.46f, 0.52f);
        glUniform3f(litU_.ground, 0.30f, 0.30f, 0.34f);
        glUniform3f(litU_.cameraPos, pass.cameraPosition.x, pass.cameraPosition.y, pass.cameraPosition.z);
        glUniform1f(litU_.time, time);
    }
    bool shadowsDrawn = false;
    for (const Batch& b : batches_) {
        if (b.transparent && !shadowsDrawn) {
            // Shadows go on the solid ground before anything see-through covers it.
            DrawShadows(pass, viewProj);
            shadowsDrawn = true;
            glUseProgram(lit_);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        Mesh& m = MeshFor(b.kind, b.detail);
        if (DoubleSided(b.kind)) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        EnsureCopies(m, std::min(b.count, maxCopies_));
        glBindVertexArray(m.vao);
        glUniform1f(litU_.bottom, m.bottom);
        for (size_t done = 0; done < b.count; done += maxCopies_) {
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, copyBuffer_,
                              static_cast<GLintptr>((b.first + done) * sizeof(GpuInstance)),
                              static_cast<GLsizeiptr>(blockBytes));
            DrawElementsCopies(GL_TRIANGLES, m.indexCount, m.indexType,
                               static_cast<GLsizei>(std::min(maxCopies_, b.count - done)));
        }
    }
    if (!shadowsDrawn) DrawShadows(pass, viewProj);
    DrawParticles(pass, viewProj);

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

void WorldRenderer::DrawShadows(const WorldPass& pass, const Mat4& viewProj) {
    if (pass.shadows.empty()) return;
    floats_.clear();
    for (const auto& s : pass.shadows)
        floats_.insert(floats_.end(), {s.position.x, s.position.y, s.position.z, s.radius, s.strength});
    glUseProgram(shadow_);
    glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, &viewProj[0][0]);
    glBindVertexArray(shadowVao_);
    StreamBuffer(GL_ARRAY_BUFFER, shadowBuffer_, shadowCapacity_, floats_.data(), floats_.size() * sizeof(float));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Pulled towards the camera so the blob never fights the ground it lies on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    DrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(pass.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void WorldRenderer::DrawParticles(const WorldPass& pass, const Mat4& viewProj) {
    if (pass.particles.empty()) return;
    floats_.clear();
    for (const auto& p : pass.particles)
        floats_.insert(floats_.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g,
                                       p.color.b, p.color.a});
    // The camera's right and up axes are the view matrix's first two rows.
    const Vec3 right(pass.view[0][0], pass.view[1][0], pass.view[2][0]);
    const Vec3 up(pass.view[0][1], pass.view[1][1], pass.view[2][1]);
    glUseProgram(particle_);
    glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(particleRight_, right.x, right.y, right.z);
    glUniform3f(particleUp_, up.x, up.y, up.z);
    glBindVertexArray(particleVao_);
    StreamBuffer(GL_ARRAY_BUFFER, particleBuffer_, particleCapacity_, floats_.data(), floats_.size() * sizeof(float));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    DrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(pass.particles.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace plat
