/*
 * Draws a frame through OpenGL: the world passes go in list order, then the UI lands on top, with
 * the font and the UI renderer sharing one atlas. Drawing and reading back both need a current GL
 * context. Pixels read back come out top row first, as the PNG writer takes them.
 */
#include "platform/render/Renderer.h"

#include "platform/gl/GL.h"

#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace plat {

// Members initialise in declaration order, so atlas_ must stay declared before font_, and both
// before ui_.
Renderer::Renderer(const std::filesystem::path& fontFile)
    : atlas_(1024, 1024), font_(fontFile, atlas_), world_(), ui_(font_, atlas_) {}

void Renderer::Draw(const RenderFrame& frame) {
    // With no pass in the list, the clear to black happens here, before the UI draws.
    if (frame.passes.empty()) {
        glViewport(0, 0, static_cast<GLsizei>(frame.screen.x), static_cast<GLsizei>(frame.screen.y));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const WorldPass& p : frame.passes) world_.Draw(p, frame.screen, frame.time);
    ui_.Draw(frame.ui, frame.screen);
    // A few glyphs a frame after the first: about a millisecond, and gone within two seconds.
    if (drawnFrames_++ > 0) font_.WarmUp(2);
}

std::vector<uint8_t> ReadPixels(int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL gives the bottom row first.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows in place from both ends; height 5 swaps 0 with 4 and 1 with 3, leaving 2.
    for (int y = 0; y < height / 2; y++) {
        uint8_t* a = px.data() + static_cast<size_t>(y) * row;
        uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the picture is opaque whatever the blend left in alpha
    return px;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    // A short buffer would be read past its end: 2 x 2 needs 16 bytes.
    if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace plat
