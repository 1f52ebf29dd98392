/*
 * Checks text from font loading and UTF-8 decoding, through line breaking and alignment, to pixels
 * drawn in the world. The layout tests share a fixture whose Text object keeps its settings
 * between calls to Lay, so a mode switched on also applies to later layouts in the same test. They
 * measure the placed glyphs, with y growing downwards, while the world test looks for dark pixels
 * in a rendered bitmap.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gui/Font.h"
#include "engine/gui/Text.h"
#include "engine/gui/TextRenderer.h"
#include "support/RenderFixture.h"

namespace knot {
namespace {

// The edges start inside out so that the first glyph sets all four; with no glyphs, left stays
// greater than right.
struct Ink {
    int left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
};

Ink InkOf(const Text::Layout& l) {
    Ink ink;
    for (const Text::Placed& p : l.glyphs) {
        ink.left = std::min(ink.left, p.x);
        ink.right = std::max(ink.right, p.x + p.glyph->width);
        ink.top = std::min(ink.top, p.y);
        ink.bottom = std::max(ink.bottom, p.y + p.glyph->height);
    }
    return ink;
}

class TextLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = Font::Default();
        // A failure here ends the test before its body runs, so Lay can rely on a font being
        // there. LoadDefault is called only in that case, to supply the message.
        ASSERT_NE(font, nullptr) << Font::LoadDefault();
    }
    // The tests pass a zero box to measure a text's natural width on one line; px is the glyph
    // size in pixels.
    Text::Layout Lay(const std::string& s, Vec2 box, int px = 36) {
        text.text = s;
        return text.LayOut(*font, px, box);
    }
    Font* font = nullptr;
    Text text;
};

TEST_F(TextLayoutTest, WrapsAtSpacesInsideLongWordsAndAtNewlines) {
    const int oneTwo = Lay("one two", {0, 0}).width;
    struct Case {
        const char* what;
        std::string s;
        float width;
        Text::Overflow overflow;
        Text::VerticalOverflow vertical;
        float height;
        int lines;
    } cases[] = {
        {"wraps at the space", "one two three", oneTwo + 4.0f, Text::Overflow::Wrap,
         Text::VerticalOverflow::Overflow, 0, 2},
        {"a word longer than the box breaks inside", "Supercalifragilistic", 120, Text::Overflow::Wrap,
         Text::VerticalOverflow::Overflow, 0, 3},
        {"overflow keeps one line", "one two three", 20, Text::Overflow::Overflow,
         Text::VerticalOverflow::Overflow, 0, 1},
        {"newlines always break", "one\ntwo", 1000, Text::Overflow::Wrap, Text::VerticalOverflow::Overflow, 0,
         2},
        {"truncate keeps the lines that fit", "a\nb\nc", 1000, Text::Overflow::Wrap,
         Text::VerticalOverflow::Truncate, 90, 2},
    };
    // In the truncate case two lines fit into 90 px and a third does not, which holds for line
    // heights above 30 and up to 45 px.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.horizontalOverflow = c.overflow;
        text.verticalOverflow = c.vertical;
        Text::Layout l = Lay(c.s, {c.width, c.height});
        EXPECT_EQ(l.lines, c.lines);
        if (c.overflow == Text::Overflow::Wrap) {
            EXPECT_LE(InkOf(l).right, static_cast<int>(c.width) + 2);
        }
    }
}

TEST_F(TextLayoutTest, BalancedLinesShareASentenceInsteadOfLeavingOneWordAlone) {
    const std::string ask = "How many stars would you give us?";
    const int full = Lay(ask, {0, 0}).width;
    const Vec2 box{full - 10.0f, 0};  // the greedy wrap leaves "us?" on a line of its own
    Text::Layout greedy = Lay(ask, box);
    ASSERT_EQ(greedy.lines, 2);
    text.balanceLines = true;
    Text::Layout even = Lay(ask, box);
    EXPECT_EQ(even.lines, 2);
    // The greedy first line holds all but "us?", so it is nearly as wide as the sentence. An even
    // split comes near 0.5, and 0.62 leaves room for words of unequal length.
    EXPECT_LT(even.width, full * 0.62f) << "each line holds about half the sentence";
    for (const Text::Placed& p : even.glyphs)
        EXPECT_LE(p.x + p.glyph->width, static_cast<int>(box.x) + 2);
    // Balancing cuts no word the box kept whole and never adds a line.
    EXPECT_EQ(Lay("Supercalifragilistic", {120, 0}).lines, 3);
    EXPECT_EQ(Lay("one two three four", {1000, 0}).width, Lay("one two three four", {0, 0}).width);
    const int longWord = Lay("Supercalifragilistic", {0, 0}).width;
    // Half of this text is narrower than its first word, so an even split would cut that word;
    // balancing may not go below the width of the longest word.
    Text::Layout mixed = Lay("Supercalifragilistic ab", {longWord + 5.0f, 0});
    EXPECT_EQ(mixed.lines, 2);
    EXPECT_EQ(mixed.width, longWord) << "the long word stays whole on its line";
}

TEST_F(TextLayoutTest, AlignmentPutsTheInkAtTheBoxsEdgesOrCentre) {
    const Vec2 box{400, 200};
    struct Case {
        TextAnchor anchor;
        float x, y;  // where the ink's centre sits, as a share of the box
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},
        {TextAnchor::MiddleCenter, 0.5f, 0.5f},
        {TextAnchor::LowerRight, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        text.alignment = c.anchor;
        Ink ink = InkOf(Lay("Level 12", box));
        const int w = ink.right - ink.left, h = ink.bottom - ink.top;
        // The ink stays inside the box and leans to the anchored side.
        EXPECT_GE(ink.left, 0);
        EXPECT_LE(ink.right, 400);
        // The share of the free space that lies left of the ink. Ink 100 px wide starting at 150
        // has its centre at 200, so (200 - 50) / (400 - 100) = 0.5. The ink must be smaller than
        // the box, or the divisor is zero or negative.
        float cx = (static_cast<float>(ink.left + ink.right) * 0.5f - w * 0.5f) / (box.x - w);
        float cy = (static_cast<float>(ink.top + ink.bottom) * 0.5f - h * 0.5f) / (box.y - h);
        EXPECT_NEAR(cx, c.x, 0.05f);
        EXPECT_NEAR(cy, c.y, 0.1f);  // line spacing leaves room above and below the ink
    }
}

TEST_F(TextLayoutTest, AtTwiceThePixelSizeTheTextIsRasterisedTwiceAsLarge) {
    // A dense screen gets glyphs made at its own size, not stretched ones.
    Text::Layout small = Lay("Settings", {0, 0}, 30), large = Lay("Settings", {0, 0}, 60);
    EXPECT_NEAR(static_cast<float>(large.width) / static_cast<float>(small.width), 2.0f, 0.08f);
    int tallSmall = 0, tallLarge = 0;
    for (auto& p : small.glyphs)
        tallSmall = std::max(tallSmall, p.glyph->height);
    for (auto& p : large.glyphs)
        tallLarge = std::max(tallLarge, p.glyph->height);
    // Glyph heights are whole pixels, so the ratio is only close to 2: 44 over 21 already gives
    // 2.10.
    EXPECT_NEAR(static_cast<float>(tallLarge) / static_cast<float>(tallSmall), 2.0f, 0.15f);
}

TEST(FontTest, AMissingFontIsAnErrorNamingEveryPathTried) {
    std::string error;
    auto font = Font::Open({"/nowhere/DejaVuSans.ttf", "/also/not/here.ttf"}, {}, error);
    EXPECT_EQ(font, nullptr);
    EXPECT_NE(error.find("/nowhere/DejaVuSans.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("/also/not/here.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

TEST(FontTest, Utf8DecodesAndMarksBrokenBytes) {
    // The literals are split because a hex escape swallows all hex digits that follow it: \x97 and
    // a 3 would otherwise be read as one number.
    EXPECT_EQ(DecodeUtf8("x\xC3\x97"
                         "3"),
              (std::u32string{U'x', 0xD7, U'3'}));
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "a"),
              (std::u32string{0xFFFD, U'a'}));
    // A sequence cut short gives one U+FFFD for each of its bytes, not one for the whole.
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // a lone surrogate
}

using WorldTextTest = test::RenderTest;

// A world text sits centred on its object at the camera's scale: 0.5 world
// units is 48 px here.
TEST_F(WorldTextTest, IsDrawnCentredOnItsObject) {
    auto* t = GameObject::Create("title")->AddComponent<TextRenderer>();
    t->text = "Level 12";
    t->fontSize = 0.5f;
    t->color = Color::Black();
    t->transform().SetPosition({1, 2});
    Bitmap shot = Shot();
    shot.WritePng("/tmp/knot-world-text.png");
    Vec3 centre = camera->WorldToScreenPoint({1, 2, 0});
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.At(x, y).r < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Without dark pixels right stays -1, and the checks below would work on mere starting values.
    ASSERT_GE(right, 0) << "no ink";
    EXPECT_NEAR((left + right) * 0.5f, centre.x, 3);
    // Bitmap rows count from the top and screen points from the bottom, hence the flip. The margin
    // is wider than sideways because these characters have no descenders, so the ink's centre need
    // not be the line's centre.
    EXPECT_NEAR((top + bottom) * 0.5f, shot.height() - centre.y, 8);
    EXPECT_GT(bottom - top, 25);  // capitals and digits of a 48 px font
    EXPECT_LT(bottom - top, 50);
    EXPECT_GT(right - left, 150);
}

}  // namespace
}  // namespace knot
