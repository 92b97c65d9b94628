/*
 * Hands out rectangles of one RGBA image and paints two of them by formula. Allocate moves a
 * cursor along the current shelf, opens a new shelf when the row is full, and takes no space back.
 * The painters allocate, write bytes through Pixel, then call Touch so the version shows the
 * change; without room they return an empty region.
 */
#include "platform/render/Atlas.h"

#include <algorithm>
#include <cmath>

namespace plat {

Atlas::Atlas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {}

std::optional<AtlasRegion> Atlas::Allocate(int w, int h) {
    if (w + 2 > width_ || h + 2 > height_) return std::nullopt;
    if (shelfX_ + w + 1 > width_) {
        // In a 64-wide atlas, 20 x 20 regions land at x 1, 22 and 43; the fourth would need 85, so
        // it starts a shelf at y 1 + 20 + 1 = 22.
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    // A shelf opened above stays open after this failure, so a lower region may still fit later.
    if (shelfY_ + h + 1 > height_) return std::nullopt;
    AtlasRegion r{shelfX_, shelfY_, w, h};
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return r;
}

namespace {
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

AtlasRegion PaintWhite(Atlas& atlas) {
    auto region = atlas.Allocate(4, 4);
    if (!region) return {};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            uint8_t* p = atlas.Pixel(region->x + x, region->y + y);
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    atlas.Touch();
    return {region->x + 1, region->y + 1, 2, 2};
}

AtlasRegion PaintCoin(Atlas& atlas, int size) {
    auto region = atlas.Allocate(size, size);
    if (!region) return {};
    const float c = size * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Pixel centres in units of the radius, so d is 1 at the rim whatever the size.
            float dx = (x + 0.5f - c) / r, dy = (y + 0.5f - c) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            // Fades over the last 1.5 pixels: for size 64, r is 31 and the fade starts at d of
            // about 0.952.
            float alpha = 1 - Smooth(1 - 1.5f / r, 1, d);
            // Face: warm gold, lighter towards the top left; a darker band near the rim and an
            // engraved inner ring.
            float light = 0.5f - 0.35f * (dx + dy);
            float rr = 0.98f, gg = 0.74f + 0.12f * light, bb = 0.18f + 0.1f * light;
            float rim = Smooth(0.78f, 0.86f, d);
            rr = rr * (1 - 0.25f * rim);
            gg = gg * (1 - 0.35f * rim);
            bb = bb * (1 - 0.5f * rim);
            float ring = 1 - Smooth(0.03f, 0.07f, std::abs(d - 0.62f));
            rr -= 0.12f * ring;
            gg -= 0.16f * ring;
            bb -= 0.08f * ring;
            float shine = std::max(0.0f, 1 - std::hypot(dx + 0.35f, dy + 0.35f) / 0.28f);
            rr += 0.3f * shine;
            gg += 0.3f * shine;
            bb += 0.3f * shine;
            float edge = Smooth(0.9f, 0.97f, d);  // a thin dark outline reads on any background
            rr = rr * (1 - edge) + 0.55f * edge;
            gg = gg * (1 - edge) + 0.33f * edge;
            bb = bb * (1 - edge) + 0.05f * edge;
            // The atlas is stored top row first, like the glyphs; y grows downwards here.
            uint8_t* p = atlas.Pixel(region->x + x, region->y + y);
            // The shine can push a channel above 1, and converting an out-of-range float to a byte
            // is undefined.
            p[0] = static_cast<uint8_t>(std::clamp(rr, 0.0f, 1.0f) * 255);
            p[1] = static_cast<uint8_t>(std::clamp(gg, 0.0f, 1.0f) * 255);
            p[2] = static_cast<uint8_t>(std::clamp(bb, 0.0f, 1.0f) * 255);
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    atlas.Touch();
    return *region;
}

}  // namespace plat
