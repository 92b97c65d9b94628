/*
 * Finds and checks a font file, turns its glyphs into distance fields in the shared atlas, and
 * lays text out as quads. GlyphFor fills a cache on demand, and the constructor, WarmUp and Layout
 * go through it. Layout first breaks the runs into lines in atlas pixels, then aligns and scales
 * them to screen pixels. Since a new glyph is painted during layout, the atlas texture has to be
 * uploaded after the text is laid out.
 */
#include "platform/render/Font.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/SceneLoader.h"

namespace plat {

namespace fs = std::filesystem;

fs::path FindFont(const std::vector<fs::path>& candidates) {
    // With an error code, a path that cannot be examined counts as no match instead of throwing,
    // and the search goes on.
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (fs::is_regular_file(p, ec)) return p;
    std::string msg = "the UI font (DejaVu Sans) was not found; looked at:";
    for (auto& p : candidates) msg += "\n  " + p.string();
    msg += "\ninstall it with: sudo apt-get install fonts-dejavu-core (or point ICE_FONT at a .ttf file)";
    throw FontError(msg);
}

fs::path FindUiFont() {
    std::vector<fs::path> candidates;
    // An unset or empty variable adds no candidate; a path that is not a file falls through to the
    // ones below.
    if (const char* env = std::getenv("ICE_FONT"); env && *env) candidates.emplace_back(env);
    for (const fs::path& dir : {eng::AssetsRoot() / "fonts", fs::path("/usr/share/fonts/truetype/dejavu")})
        for (const char* name : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) candidates.push_back(dir / name);
    return FindFont(candidates);
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte promises; 4 marks a byte that cannot
        // start a sequence.
        const size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (n == 0) {
            out.push_back(c);
            i++;
            continue;
        }
        bool ok = n < 4 && i + n < s.size();
        // Keeps the lead byte's payload bits. For E2 82 AC, n is 2 and the mask 0x0F leaves 2; the
        // loop then gives 0x82 and finally 0x20AC.
        uint32_t cp = c & (0x3Fu >> n);
        for (size_t k = 1; ok && k <= n; k++) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the bad byte, so a valid character right after it survives: C3 41 becomes
            // U+FFFD and 'A'.
            i++;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

namespace {

// Reads a big-endian number; the caller must make sure that the bytes lie inside d.
uint32_t Be(const std::vector<unsigned char>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v = (v << 8) | d[at + static_cast<size_t>(i)];
    return v;
}

// A single TrueType/OpenType font whose every table lies inside the file.
bool PlausibleFont(const std::vector<unsigned char>& d) {
    if (d.size() < 12) return false;
    const uint32_t tag = Be(d, 0, 4);
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) return false;
    const size_t tables = Be(d, 4, 2);
    // The 12-byte header is followed by 16 bytes per table, so 10 tables need at least 172 bytes.
    if (tables == 0 || 12 + 16 * tables > d.size()) return false;
    for (size_t i = 0; i < tables; i++) {
        const size_t entry = 12 + 16 * i;
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap round and pass the
        // check.
        const uint64_t offset = Be(d, entry + 8, 4), length = Be(d, entry + 12, 4);
        if (offset + length > d.size()) return false;
    }
    return true;
}

}  // namespace

// info points into data rather than copying it, so data must stay unchanged for as long as info is
// used.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1;  // font units to atlas pixels
};

Font::Font(const fs::path& file, Atlas& atlas) : impl_(std::make_unique<Impl>()), atlas_(atlas) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FontError("cannot open font file " + file.string());
    impl_->data.assign(std::istreambuf_iterator<char>(in), {});
    // stb_truetype trusts its input; check the table directory first so a wrong or cut file is an
    // error message, not a crash.
    if (!PlausibleFont(impl_->data) || !stbtt_InitFont(&impl_->info, impl_->data.data(), 0))
        throw FontError("font file " + file.string() + " is not a TrueType font it can read");
    impl_->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, kBaseSize);
    int a, d, g;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
    ascent_ = a * impl_->scale;
    descent_ = d * impl_->scale;
    lineGap_ = g * impl_->scale;
    coin_ = PaintCoin(atlas_, 64);
    // Glyphs are made the first time they are shown; digits (every counter) and '?' (the stand-in
    // for missing ones) right away.
    for (char32_t c : std::u32string_view(U"0123456789?")) GlyphFor(c);
}

// Resumes at warm_ and stops after code 126. Glyphs already cached cost no budget, so a call can
// pass over the digits for free.
bool Font::WarmUp(int budget) {
    for (; warm_ < 127 && budget > 0; warm_++)
        if (!glyphs_.count(warm_)) {
            GlyphFor(warm_);
            budget--;
        }
    return warm_ < 127;
}

// Defined here because deleting impl_ needs the complete Impl.
Font::~Font() = default;

// The returned reference stays valid as the cache grows, because unordered_map does not move its
// elements on a rehash and no entry is erased.
const Font::Glyph& Font::GlyphFor(uint32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    Glyph g;
    int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    // Excluding '?' ends the recursion when the font lacks that glyph too.
    if (index == 0 && cp != '?') {
        // Not in the font: show a question mark rather than nothing.
        g = GlyphFor('?');
        // Stored under the missing code point as well, so the next lookup hits the cache and both
        // share one atlas region.
        return glyphs_[cp] = g;
    }
    int adv, lsb;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    g.advance = adv * impl_->scale;
    int w = 0, h = 0, xo = 0, yo = 0;
    // The outline has the value 128 and each pixel outwards takes off 128 / 5 = 25.6, so the field
    // reaches 0 at the edge of the padding.
    unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->scale, index, kSdfPadding, 128,
                                           128.0f / kSdfPadding, &w, &h, &xo, &yo);
    g.present = true;
    // A glyph without an outline, such as the space, yields no field; its region stays empty and
    // Layout draws nothing for it.
    if (sdf) {
        if (auto region = atlas_.Allocate(w, h)) {
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    uint8_t* p = atlas_.Pixel(region->x + x, region->y + y);
                    p[0] = p[1] = p[2] = 255;
                    p[3] = sdf[y * w + x];
                }
            g.region = *region;
            g.xoff = static_cast<float>(xo);
            g.yoff = static_cast<float>(yo);
            atlas_.Touch();
        }
        // A full atlas leaves the glyph blank but keeps its advance, so the layout stays right.
        stbtt_FreeSDF(sdf, nullptr);
    }
    return glyphs_[cp] = g;
}

float Font::Kern(uint32_t a, uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * impl_->scale;
}

namespace {

// One laid-out item in atlas pixels: a glyph or a sprite.
struct Item {
    uint32_t cp = 0;
    bool sprite = false;
    float x = 0;        // pen position within the line
    float advance = 0;
};

constexpr float kSpriteEm = 1.0f;   // sprite size in ems
constexpr float kSpriteGap = 0.08f; // space before and after a sprite, in ems

}  // namespace

// Uses Layout without wrapping, so kerning and sprites count as they do when drawn and trailing
// spaces do not. With line breaks in the text, the widest line is returned.
float Font::Measure(const std::vector<TextRun>& runs, float size) {
    UiTextCommand t;
    t.runs = runs;
    t.fontSize = size;
    t.wrap = false;
    return Layout(t).width;
}

TextLayout Font::Layout(const UiTextCommand& text) {
    TextLayout out;
    const float s = text.fontSize / kBaseSize;
    out.scale = s;
    // Also guards the division by s below.
    if (s <= 0) return out;

    std::vector<std::vector<Item>> lines(1);
    std::vector<float> widths(1, 0.0f);
    // The limit in atlas pixels, where 0 means none: a 200-pixel box at font size 20 has s 0.5 and
    // a limit of 400.
    const float maxWidth = text.wrap && text.rect.w > 0 ? text.rect.w / s : 0;
    uint32_t prev = 0;
    auto pen = [&] { return widths.back(); };
    auto newLine = [&] {
        lines.emplace_back();
        widths.push_back(0);
        // Stops kerning between the last character of one line and the first of the next.
        prev = 0;
    };
    auto place = [&](Item it) {
        // An empty line takes an item of any width, or one wider than the box would never be
        // placed. A space may overhang because trailing spaces are trimmed later.
        if (maxWidth > 0 && pen() + it.advance > maxWidth && !lines.back().empty() && !(it.cp == ' ' && !it.sprite)) {
            // Break at the last space on the line; a word longer than the line breaks where it is.
            auto& line = lines.back();
            size_t cut = line.size();
            for (size_t i = line.size(); i-- > 0;)
                if (!line[i].sprite && line[i].cp == ' ') {
                    cut = i;
                    break;
                }
            // With a limit of 45 and items 10 wide, the 'd' of "ab cd" would end at 50: the cut is
            // at the space, 'c' is carried over and the space is dropped. The copy is made before
            // newLine, which may reallocate lines and invalidate the reference.
            std::vector<Item> carry;
            if (cut < line.size()) {
                carry.assign(line.begin() + static_cast<long>(cut) + 1, line.end());
                line.resize(cut);
            }
            widths.back() = line.empty() ? 0 : line.back().x + line.back().advance;
            newLine();
            for (Item c : carry) {
                c.x = widths.back();
                lines.back().push_back(c);
                widths.back() += c.advance;
            }
        }
        if (it.cp == ' ' && !it.sprite && lines.back().empty() && lines.size() > 1 && maxWidth > 0) return;  // no space at a wrapped line's start
        it.x = pen();
        lines.back().push_back(it);
        widths.back() += it.advance;
    };

    for (const TextRun& run : text.runs) {
        if (run.sprite >= 0) {
            Item it;
            it.sprite = true;
            // The gap is on both sides: (1 + 0.16) * 40 = 46.4 atlas pixels.
            it.advance = (kSpriteEm + 2 * kSpriteGap) * kBaseSize;
            place(it);
            prev = 0;
            continue;
        }
        for (uint32_t cp : DecodeUtf8(run.text)) {
            if (cp == '\n') {
                newLine();
                continue;
            }
            if (cp == '\r') continue;
            if (cp == '\t') cp = ' ';
            const Glyph& g = GlyphFor(cp);
            Item it;
            it.cp = cp;
            it.advance = g.advance;
            // Kerning moves the pen before place runs, so the wrap test already includes it.
            if (prev && !lines.back().empty()) widths.back() += Kern(prev, cp);
            place(it);
            prev = cp;
        }
    }
    // Trailing spaces do not count towards a line's width (alignment looks off otherwise).
    for (size_t i = 0; i < lines.size(); i++) {
        while (!lines[i].empty() && !lines[i].back().sprite && lines[i].back().cp == ' ') lines[i].pop_back();
        widths[i] = lines[i].empty() ? 0 : lines[i].back().x + lines[i].back().advance;
    }

    const float lineHeight = (ascent_ - descent_ + lineGap_) * s;
    // The last line adds no gap below it: with ascent 30, descent -10, gap 5 and s 1, three lines
    // take 40 + 2 * 45 = 130.
    const float blockHeight = (ascent_ - descent_) * s + lineHeight * static_cast<float>(lines.size() - 1);
    out.lines = static_cast<int>(lines.size());
    out.height = blockHeight;
    for (float w : widths) out.width = std::max(out.width, w * s);

    const Rect& r = text.rect;
    float top;
    // y grows upwards here, so top is the block's largest y. Centred, a block of 40 in a box from
    // 0 to 100 gets top 70 and leaves 30 on either side.
    switch (text.valign) {
        case TextVAlign::Top: top = r.y + r.h; break;
        case TextVAlign::Bottom: top = r.y + blockHeight; break;
        default: top = r.y + (r.h + blockHeight) * 0.5f; break;
    }
    for (size_t li = 0; li < lines.size(); li++) {
        const float baseline = top - ascent_ * s - lineHeight * static_cast<float>(li);
        const float w = widths[li] * s;
        float left = r.x;
        if (text.align == TextAlign::Center) left = r.x + (r.w - w) * 0.5f;
        else if (text.align == TextAlign::Right) left = r.x + r.w - w;
        for (const Item& it : lines[li]) {
            const float penX = left + it.x * s;
            if (it.sprite) {
                const float size = kSpriteEm * text.fontSize;
                // Centred on the digits' middle, which sits about 0.36 em above the baseline.
                const float cy = baseline + 0.36f * text.fontSize;
                out.quads.push_back({{penX + kSpriteGap * text.fontSize, cy - size * 0.5f, size, size}, coin_, true});
                continue;
            }
            // Already cached by the first pass, so nothing is painted here.
            const Glyph& g = GlyphFor(it.cp);
            if (g.region.w == 0) continue;
            const float gx = penX + g.xoff * s;
            // yoff counts downwards from the baseline, hence the minus: baseline 100, yoff -30 and
            // s 0.5 put the top at 115.
            const float gtop = baseline - g.yoff * s;
            const float gw = static_cast<float>(g.region.w) * s, gh = static_cast<float>(g.region.h) * s;
            out.quads.push_back({{gx, gtop - gh, gw, gh}, g.region, false});
        }
    }
    return out;
}

}  // namespace plat
