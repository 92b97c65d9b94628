// The GL renderer of a frame: the world passes, then the UI over them. Owns the font and atlas.
#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/render/Font.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/WorldRenderer.h"

namespace plat {

class Renderer {
public:
    // Needs a current GL ES 3 context. Throws FontError or GlError with a clear message.
    explicit Renderer(const std::filesystem::path& fontFile);
    void Draw(const RenderFrame& frame);
    Font& font() { return font_; }

private:
    Atlas atlas_;
    Font font_;
    WorldRenderer world_;
    UiRenderer ui_;
    int64_t drawnFrames_ = 0;
};

// The bound framebuffer's pixels, top row first, RGBA.
std::vector<uint8_t> ReadPixels(int width, int height);
// Writes RGBA pixels (top row first) as a PNG; false with errno-style failure when it cannot.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace plat
