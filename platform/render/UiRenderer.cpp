/*
 * Turns a frame's list of UI commands into one vertex and one index array, then draws them in
 * command order over whatever is already on the screen. Rectangles and laid-out text both end as
 * quads, each tagged with the fragment program it needs, and neighbouring quads with the same tag
 * merge into a run. Drawing happens only after every command is converted, because laying out text
 * can add glyphs to the atlas that must be uploaded first. The font and atlas are held by
 * reference and have to outlive the renderer.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>

#include "platform/gl/GlUtil.h"
#include "platform/render/Shaders.h"

namespace plat {

UiRenderer::UiRenderer(Font& font, Atlas& atlas) : font_(font), atlas_(atlas) {
    auto link = [](const char* name, const char* fragment) {
        Program p;
        p.id = LinkProgram(name, shaders::kUiVertex, fragment);
        p.screen = glGetUniformLocation(p.id, "uScreen");
        p.atlas = glGetUniformLocation(p.id, "uAtlas");
        return p;
    };
    programs_[static_cast<size_t>(Kind::Full)] = link("ui", shaders::kUiFragment);
    programs_[static_cast<size_t>(Kind::Panel)] = link("ui-panel", shaders::kUiPanelFragment);
    programs_[static_cast<size_t>(Kind::Picture)] = link("ui-picture", shaders::kUiPictureFragment);
    programs_[static_cast<size_t>(Kind::Text)] = link("ui-text", shaders::kUiTextFragment);
    white_ = PaintWhite(atlas_);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // Entry i feeds attribute location i of kUiVertex, so this order and these sizes must change
    // together with the shader's layout.
    const struct {
        int size;
        size_t offset;
    } attribs[] = {{2, offsetof(Vertex, pos)},   {2, offsetof(Vertex, uv)},   {4, offsetof(Vertex, color)},
                   {2, offsetof(Vertex, local)}, {2, offsetof(Vertex, size)}, {4, offsetof(Vertex, fill)},
                   {4, offsetof(Vertex, style)}};
    for (GLuint i = 0; i < 7; i++) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attribs[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(attribs[i].offset));
    }
    glBindVertexArray(0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The texture has no mipmaps; GL's default minifying filter expects them and would leave it
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &texture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    for (const Program& p : programs_) glDeleteProgram(p.id);
}

// Appends four vertices and six indices. Colour, size, fill and style repeat on all four because
// the shader reads them flat.
void UiRenderer::Quad(const Rect& r, const AtlasRegion* src, const eng::Color& c, const float fill[4],
                      const float style[4], Kind kind, const std::array<eng::Vec2, 4>* corners) {
    // Corner order of the quad below: bottom-left, bottom-right, top-right, top-left.
    static constexpr int kFromElement[4] = {0, 3, 2, 1};
    const auto base = static_cast<uint32_t>(vertices_.size());
    const float aw = static_cast<float>(atlas_.width()), ah = static_cast<float>(atlas_.height());
    for (int i = 0; i < 4; i++) {
        const float lx = (i == 1 || i == 2) ? 1.0f : 0.0f;
        const float ly = (i >= 2) ? 1.0f : 0.0f;
        Vertex v{};
        if (corners) {
            v.pos[0] = (*corners)[kFromElement[i]].x;
            v.pos[1] = (*corners)[kFromElement[i]].y;
        } else {
            v.pos[0] = r.x + r.w * lx;
            v.pos[1] = r.y + r.h * ly;
        }
        if (src) {
            // Atlas rows run top down; screen y runs bottom up.
            v.uv[0] = (static_cast<float>(src->x) + static_cast<float>(src->w) * lx) / aw;
            // With y = 10, h = 20 in an atlas 100 high, the bottom corners get 0.3 and the top
            // ones 0.1.
            v.uv[1] = (static_cast<float>(src->y) + static_cast<float>(src->h) * (1 - ly)) / ah;
        }
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
        v.color[3] = c.a;
        v.local[0] = lx;
        v.local[1] = ly;
        v.size[0] = r.w;
        v.size[1] = r.h;
        std::copy(fill, fill + 4, v.fill);
        std::copy(style, style + 4, v.style);
        vertices_.push_back(v);
    }
    // Panel, panel, text gives two runs of 12 and 6 indices; a panel after that opens a third,
    // since merging it back would break the painting order.
    if (runs_.empty() || runs_.back().kind != kind) runs_.push_back({kind, indices_.size(), 0});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    runs_.back().indexCount += 6;
}

void UiRenderer::AddRect(const UiRectCommand& r) {
    if (r.color.a <= 0 || r.rect.w <= 0 || r.rect.h <= 0) return;
    const std::array<eng::Vec2, 4>* corners = r.useCorners ? &r.corners : nullptr;
    // A fill of 1 or more counts as whole, so a full bar goes to the cheaper panel program.
    const bool partial = r.fill != FillMethod::None && r.fillAmount < 1;
    if (partial && r.fillAmount <= 0) return;
    // The fill method is sent as its enum number, which has to match the numbers Filled() tests in
    // kUiFragment.
    const float fill[4] = {partial ? static_cast<float>(r.fill) : 0.0f, std::clamp(r.fillAmount, 0.0f, 1.0f),
                           static_cast<float>(r.fillOrigin), r.fillClockwise ? 1.0f : 0.0f};
    const bool full = partial || r.ring;
    // The coin is tested first, so a command with both flags draws the coin, through the full
    // program.
    if (r.coin) {
        const float style[4] = {2, 0, 0, 0};
        const AtlasRegion coin = font_.coin();
        Quad(r.rect, &coin, r.color, fill, style, full ? Kind::Full : Kind::Picture, corners);
    } else if (r.ring) {
        const float style[4] = {3, r.ringWidth, 0, 0};
        Quad(r.rect, nullptr, r.color, fill, style, Kind::Full, corners);
    } else {
        const float style[4] = {0, r.cornerRadius, 0, 0};
        Quad(r.rect, &white_, r.color, fill, style, full ? Kind::Full : Kind::Panel, corners);
    }
}

void UiRenderer::AddText(const UiTextCommand& t) {
    if (t.color.a <= 0) return;
    const TextLayout layout = font_.Layout(t);
    const float none[4] = {0, 1, 0, 1};
    // Distance-field units per screen pixel at this size: the outline's width and the edge's softness.
    const float unit = Font::kSdfUnitPerPixel / std::max(layout.scale, 1e-3f);
    // At 0.1 units per pixel, a 2 px outline becomes 0.2 and the softness 0.07. For tiny text the
    // caps hold them at 0.45 and 0.25, within the distance field's range below the 0.5 glyph edge.
    const float outline = std::min(0.45f, t.outline * unit);
    const float textStyle[4] = {1, 0, outline, std::min(0.25f, 0.7f * unit)};
    const float spriteStyle[4] = {2, 0, 0, 0};
    // Sprites in text keep their own colours and follow only the text's alpha.
    const eng::Color spriteTint{1, 1, 1, t.color.a};
    for (const GlyphQuad& q : layout.quads) {
        if (q.sprite) Quad(q.rect, &q.source, spriteTint, none, spriteStyle, Kind::Picture);
        else Quad(q.rect, &q.source, t.color, none, textStyle, Kind::Text);
    }
}

void UiRenderer::Draw(const std::vector<UiCommand>& commands, eng::Vec2 screen) {
    vertices_.clear();
    indices_.clear();
    runs_.clear();
    for (const UiCommand& c : commands) {
        if (c.kind == UiCommand::Kind::Rect) AddRect(c.rect);
        else AddText(c.text);
    }
    if (indices_.empty()) return;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (uploadedVersion_ != atlas_.version()) {
        // Glyphs met for the first time this frame are already in the atlas: send it whole.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_.width(), atlas_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     atlas_.pixels().data());
        uploadedVersion_ = atlas_.version();
    }
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1,
    // where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bound before streaming, because the element buffer binding belongs to the vertex array.
    glBindVertexArray(vao_);
    StreamBuffer(GL_ARRAY_BUFFER, vbo_, vboCapacity_, vertices_.data(), vertices_.size() * sizeof(Vertex));
    StreamBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_, iboCapacity_, indices_.data(), indices_.size() * sizeof(uint32_t));
    for (const Run& run : runs_) {
        const Program& p = programs_[static_cast<size_t>(run.kind)];
        glUseProgram(p.id);
        // Uniforms belong to a program, so each run sets them again. The panel program never
        // samples the atlas; GL ignores a location of -1.
        glUniform2f(p.screen, screen.x, screen.y);
        glUniform1i(p.atlas, 0);
        // The offset is in bytes: a run starting at index 12 begins at byte 48.
        DrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(run.firstIndex * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace plat
