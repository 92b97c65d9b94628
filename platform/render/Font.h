// Text with a real font: glyphs rasterised by stb_truetype as distance fields (sharp at every
// size from one atlas entry), laid out into quads with wrapping, alignment and inline sprites.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/render/RenderFrame.h"

namespace plat {

struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the UI font is found: $ICE_FONT, then assets/fonts/, then Debian's fonts-dejavu-core.
// Throws FontError naming every place it looked and the package that provides the font.
std::filesystem::path FindUiFont();
// The first of `candidates` that is a file, or that FontError.
std::filesystem::path FindFont(const std::vector<std::filesystem::path>& candidates);

struct GlyphQuad {
    Rect rect;           // screen pixels
    AtlasRegion source;  // atlas pixels
    bool sprite = false;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    float width = 0, height = 0;  // the block's size
    int lines = 0;
    float scale = 1;              // render pixels per atlas pixel of the distance field
};

class Font {
public:
    // Atlas entries are this many pixels per em; the distance field spans kSdfPadding pixels.
    static constexpr float kBaseSize = 40;
    static constexpr int kSdfPadding = 5;

    Font(const std::filesystem::path& file, Atlas& atlas);  // throws FontError
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    TextLayout Layout(const UiTextCommand& text);
    // Width of a single line at `size` pixels.
    float Measure(const std::vector<TextRun>& runs, float size);

    AtlasRegion coin() const { return coin_; }
    // Rasterises up to `budget` of the printable ASCII glyphs not made yet, so later labels find
    // them ready without a start-up that waits for all of them. True while some are left.
    bool WarmUp(int budget);
    // Distance-field units per atlas pixel (the shader's outline is given in these units).
    static constexpr float kSdfUnitPerPixel = 128.0f / kSdfPadding / 255.0f;

private:
    struct Glyph {
        AtlasRegion region;
        float xoff = 0, yoff = 0;  // atlas pixels from the pen to the bitmap's top left (y down)
        float advance = 0;         // atlas pixels
        bool present = false;
    };
    const Glyph& GlyphFor(uint32_t codepoint);
    float Kern(uint32_t a, uint32_t b) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Atlas& atlas_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    AtlasRegion coin_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // atlas pixels
    uint32_t warm_ = 32;                            // next code point WarmUp looks at
};

// UTF-8 to code points; a broken sequence becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace plat
