// Text layout with the real font: sprites inline, alignment, wrapping, and what happens when the
// font or a glyph is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Font.h"

using namespace plat;

namespace {

struct FontTest : ::testing::Test {
    // One font for the suite: rasterising its glyphs is most of the time here.
    static inline std::unique_ptr<Atlas> atlas;
    static inline std::unique_ptr<Font> font;
    static void SetUpTestSuite() {
        atlas = std::make_unique<Atlas>(1024, 1024);
        font = std::make_unique<Font>(FindUiFont(), *atlas);
    }
    static void TearDownTestSuite() {
        font.reset();
        atlas.reset();
    }

    UiTextCommand Text(std::vector<TextRun> runs, Rect r, TextAlign a = TextAlign::Left) {
        UiTextCommand t;
        t.runs = std::move(runs);
        t.rect = r;
        t.fontSize = 40;
        t.align = a;
        return t;
    }
};

}  // namespace

TEST_F(FontTest, TheCoinSpriteFollowsTheDigitsOnTheLine) {
    TextLayout l = font->Layout(Text({{"140", -1}, {"", 0}}, {0, 0, 400, 60}));
    ASSERT_EQ(l.quads.size(), 4u);
    const GlyphQuad& coin = l.quads.back();
    EXPECT_TRUE(coin.sprite);
    for (size_t i = 0; i + 1 < l.quads.size(); i++) {
        EXPECT_FALSE(l.quads[i].sprite);
        EXPECT_LT(l.quads[i].rect.x + l.quads[i].rect.w, coin.rect.x + 1) << "digit " << i << " before the coin";
        // The coin is about as tall as the digits and shares their middle.
        EXPECT_NEAR(coin.rect.y + coin.rect.h / 2, l.quads[i].rect.y + l.quads[i].rect.h / 2, 6);
    }
    EXPECT_NEAR(coin.rect.h, 40, 1);
    EXPECT_EQ(l.lines, 1);
}

TEST_F(FontTest, AlignmentPlacesTheLineInItsRect) {
    const Rect r{100, 100, 300, 80};
    struct Case {
        TextAlign align;
        float expectLeft;  // as a function of the line width below
    };
    const float w = font->Measure({{"Hi", -1}}, 40);
    ASSERT_GT(w, 20);
    const Case cases[] = {{TextAlign::Left, r.x}, {TextAlign::Center, r.x + (r.w - w) / 2}, {TextAlign::Right, r.x + r.w - w}};
    for (const Case& c : cases) {
        TextLayout l = font->Layout(Text({{"Hi", -1}}, r, c.align));
        ASSERT_EQ(l.quads.size(), 2u);
        float left = l.quads[0].rect.x, right = l.quads[1].rect.x + l.quads[1].rect.w;
        // Glyph boxes carry the distance-field margin; the ink's middle is what alignment moves.
        EXPECT_NEAR((left + right) / 2, c.expectLeft + w / 2, 3) << static_cast<int>(c.align);
        EXPECT_NEAR(l.quads[0].rect.y + l.quads[0].rect.h / 2, r.y + r.h / 2, 6) << "middle by default";
    }
}

TEST_F(FontTest, LongTextWrapsAtSpacesAndLongWordsBreak) {
    const float one = font->Measure({{"ice ice", -1}}, 40);
    TextLayout l = font->Layout(Text({{"ice ice ice ice", -1}}, {0, 0, one + 5, 400}));
    EXPECT_EQ(l.lines, 2);
    EXPECT_LE(l.width, one + 5);
    EXPECT_EQ(l.quads.size(), 12u) << "spaces draw nothing";
    TextLayout word = font->Layout(Text({{"iiiiiiiiiiiiiiiiiiiiiiii", -1}}, {0, 0, 60, 400}));
    EXPECT_GT(word.lines, 2);
    EXPECT_LE(word.width, 60.5f);
    TextLayout breaks = font->Layout(Text({{"a\nb\nc", -1}}, {0, 0, 400, 400}));
    EXPECT_EQ(breaks.lines, 3);
}

TEST_F(FontTest, GlyphsOutsideTheFontShowAQuestionMark) {
    // U+E000 is a private-use code point no font maps.
    TextLayout l = font->Layout(Text({{"\xEE\x80\x80", -1}}, {0, 0, 200, 60}));
    TextLayout q = font->Layout(Text({{"?", -1}}, {0, 0, 200, 60}));
    ASSERT_EQ(l.quads.size(), 1u);
    EXPECT_EQ(l.quads[0].source.x, q.quads[0].source.x);
    EXPECT_EQ(l.quads[0].source.y, q.quads[0].source.y);
}

TEST(FontFiles, AMissingFontSaysWhereItLookedAndHowToInstallIt) {
    try {
        FindFont({"/nonexistent/a.ttf", "/nonexistent/b.ttf"});
        FAIL() << "no font, no path";
    } catch (const FontError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("/nonexistent/a.ttf"), std::string::npos);
        EXPECT_NE(m.find("/nonexistent/b.ttf"), std::string::npos);
        EXPECT_NE(m.find("fonts-dejavu-core"), std::string::npos);
    }
    Atlas atlas(64, 64);
    const auto self = std::filesystem::path(ICE_SOURCE_DIR) / "CMakeLists.txt";
    EXPECT_THROW(Font(self, atlas), FontError) << "a file that is not a font";
    // A real font cut short: its table directory points past the end.
    const auto cut = std::filesystem::temp_directory_path() / ("ice-cut-font-" + std::to_string(::getpid()) + ".ttf");
    {
        std::ifstream in(FindUiFont(), std::ios::binary);
        std::vector<char> bytes(4096);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(cut, std::ios::binary).write(bytes.data(), in.gcount());
    }
    EXPECT_THROW(Font(cut, atlas), FontError);
    std::filesystem::remove(cut);
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    struct Case {
        std::string in;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x90\xA7", {0x1F427}},
        {"\xC3", {0xFFFD}},               // cut short at the end
        {"\xC3(", {0xFFFD, '('}},          // continuation byte missing
        {"\xFF" "a", {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.want) << c.in;
}
