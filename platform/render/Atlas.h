// One RGBA picture holding every glyph and the coin sprite, so the whole UI draws from one
// texture in one call. Space is handed out in shelves; the GL side re-uploads it when it changed.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

struct AtlasRegion {
    int x = 0, y = 0, w = 0, h = 0;
};

class Atlas {
public:
    Atlas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // A free region of w x h pixels (plus a one-pixel gutter), or nothing when the atlas is full.
    std::optional<AtlasRegion> Allocate(int w, int h);
    uint8_t* Pixel(int x, int y) { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Bumped on every change; the uploader compares it with what it sent.
    uint64_t version() const { return version_; }
    void Touch() { version_++; }

private:
    int width_, height_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

// Paints the coin (index 0 of the label sprites) into the atlas: a gold disc with a rim and a
// shine, drawn from maths so no image file is needed.
AtlasRegion PaintCoin(Atlas& atlas, int size);
// A small white block; the returned region is its middle, which filtering never takes past.
AtlasRegion PaintWhite(Atlas& atlas);

}  // namespace plat
