// Draws the UI commands of a frame (panels, fills, rings, text, the coin) from one atlas texture,
// in order, one call per run of quads that share a program.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gl/GL.h"
#include "platform/render/Font.h"
#include "platform/render/RenderFrame.h"

namespace plat {

class UiRenderer {
public:
    UiRenderer(Font& font, Atlas& atlas);  // needs a current GL context; throws GlError
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(const std::vector<UiCommand>& commands, eng::Vec2 screen);

private:
    struct Vertex {
        float pos[2], uv[2], color[4], local[2], size[2], fill[4], style[4];
    };
    // Which program draws a quad: the one that knows partial fills and rings, or one of the lean
    // ones for whole panels, atlas pictures and text.
    enum class Kind : uint8_t { Full, Panel, Picture, Text, Count };
    void Quad(const Rect& r, const AtlasRegion* src, const eng::Color& c, const float fill[4], const float style[4],
              Kind kind, const std::array<eng::Vec2, 4>* corners = nullptr);
    void AddRect(const UiRectCommand& r);
    void AddText(const UiTextCommand& t);

    Font& font_;
    Atlas& atlas_;
    struct Program {
        GLuint id = 0;
        GLint screen = -1, atlas = -1;
    };
    // Consecutive quads of one program, drawn with one call; the order of the commands is kept.
    struct Run {
        Kind kind;
        size_t firstIndex, indexCount;
    };
    std::array<Program, static_cast<size_t>(Kind::Count)> programs_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    AtlasRegion white_;
    std::vector<Run> runs_;
    size_t vboCapacity_ = 0, iboCapacity_ = 0;
    uint64_t uploadedVersion_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace plat
