// Draws the UI commands of a frame (panels, fills, rings, text, the coin) in one call from one
// atlas texture.
#pragma once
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
    // `full`: drawn with the program that knows fills and rings; the rest take the lean one.
    void Quad(const Rect& r, const AtlasRegion* src, const eng::Color& c, const float fill[4], const float style[4],
              bool full, const std::array<eng::Vec2, 4>* corners = nullptr);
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
        bool full;
        size_t firstIndex, indexCount;
    };
    Program full_, lean_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    AtlasRegion white_;
    std::vector<Run> runs_;
    size_t vboCapacity_ = 0, iboCapacity_ = 0;
    uint64_t uploadedVersion_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace plat
