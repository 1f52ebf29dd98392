/*
 * Checks the pictures made of levels: the contact sheet that lays thumbnails out in a grid with
 * labels, the title fitting and shrinking it relies on, and the play that photographs a level. The
 * sheet tests work on small bitmaps made in memory and compare single pixels or count inked ones,
 * using Rgb, Near and Inked. The last test plays levels built in code and reads back the PNG files
 * they leave in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/CodeLevels.h"
#include "content/LevelSheet.h"
#include "content/PixelCanvas.h"
#include "content/ui/UiStyle.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128. Channels must lie between 0 and 1,
// and the alpha is set to opaque whatever the colour's own.
Color32 Rgb(Color c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(v * 255 + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

// Each channel may differ by the tolerance on its own; alpha is not compared.
bool Near(Color32 a, Color32 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pixels in the rectangle that are not the background.
int Inked(const Bitmap& b, int x0, int y0, int x1, int y1, Color32 background) {
    // The right and bottom edges are left out, so rectangles that touch share no pixels. A
    // tolerance of 8 keeps faint shades of the background from counting as ink.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(b.At(x, y), background, 8)) ++n;
    return n;
}

TEST(ContactSheet, LaysThumbnailsOutRowByRowWithTheirLabels) {
    ASSERT_NE(Font::Default(), nullptr);
    const Color32 red{220, 30, 30, 255}, blue{30, 30, 220, 255};
    const std::vector<SheetEntry> entries = {
        {"1", "A short title", Bitmap(90, 160, red)},
        {"M2", "A title far too long to fit in the lines of a label under a small thumbnail, so it is cut",
         Bitmap(9, 16, blue)},
        {"3", "Never drawn", Bitmap()},
    };
    // Three entries in two columns make two rows, with the last cell of the second row left empty.
    SheetLayout l;
    l.columns = 2;
    l.thumbWidth = 45;
    const Bitmap sheet = ContactSheet(entries, "Two and a half levels", l);
    // A thumbnail 45 wide at 9:16 is 45 * 16 / 9 = 80 high. The large and the tiny picture both
    // have this shape, so both fill their cells without a border.
    const int thumbH = 80;  // the pictures' 9:16
    const int cellH = thumbH + l.labelHeight;
    ASSERT_EQ(sheet.width(), 2 * l.margin + 2 * 45 + l.gap);
    ASSERT_EQ(sheet.height(), 2 * l.margin + l.headingHeight + 2 * cellH + l.gap);

    const Color32 paper = Rgb(ui::Palette::Paper);
    // The column is the remainder and the row the quotient of the index by 2, so entry 2 starts
    // the second row at the left.
    auto cellX = [&](int i) { return l.margin + (i % 2) * (45 + l.gap); };
    auto cellY = [&](int i) { return l.margin + l.headingHeight + (i / 2) * (cellH + l.gap); };
    // Each picture shrunk whole into its cell, in order; the missing one is a grey card.
    EXPECT_TRUE(Near(sheet.At(cellX(0) + 22, cellY(0) + 40), red));
    // A point near the lower left corner, which shows that the picture reaches the edges and not
    // only the middle.
    EXPECT_TRUE(Near(sheet.At(cellX(0) + 1, cellY(0) + thumbH - 2), red));
    EXPECT_TRUE(Near(sheet.At(cellX(1) + 22, cellY(1) + 40), blue));
    EXPECT_TRUE(Near(sheet.At(cellX(2) + 2, cellY(2) + 2), Rgb(ui::Palette::Locked)));
    // The heading and every label are inked, under their own thumbnail; the gaps between cells are not.
    EXPECT_GT(Inked(sheet, l.margin, l.margin, sheet.width() - l.margin, l.margin + l.headingHeight, paper),
              100);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int y = cellY(i) + thumbH + 4;
        EXPECT_GT(Inked(sheet, cellX(i), y, cellX(i) + 45, y + 24, paper), 20);  // the tag
        EXPECT_GT(Inked(sheet, cellX(i), y + 24, cellX(i) + 45, y + l.labelHeight - 6, paper),
                  20);  // the title
    }
    // The strips tested stay 2 or 3 pixels away from the cells. A label running out of its own
    // column, such as the overlong title of M2, would leave ink here.
    EXPECT_EQ(Inked(sheet, cellX(0) + 45 + 3, cellY(0), cellX(1) - 3, cellY(0) + cellH, paper), 0);
    EXPECT_EQ(Inked(sheet, l.margin, cellY(0) + cellH + 2, sheet.width() - l.margin, cellY(2) - 3, paper), 0);
}

TEST(ContactSheet, TitlesAreCutAtAWordToTheirLines) {
    ASSERT_NE(Font::Default(), nullptr);
    const std::string longTitle =
        "Everything slides on the ice, the barrel too: tie it first, and time slows for the last rope";
    const std::string cut = PixelCanvas::Fit(longTitle, 14, FontStyle::Normal, 180, 2);
    ASSERT_LT(cut.size(), longTitle.size());
    // The ellipsis takes three bytes in UTF-8, so the last three chars of the string are that
    // single sign.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    const std::string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(longTitle.rfind(kept, 0), 0u) << cut;  // the start of the title,
    // The character that follows the kept part in the full title has to be a space or a
    // punctuation mark; a letter there would mean a word was cut in two.
    EXPECT_EQ(longTitle[kept.size()] == ' ' || longTitle[kept.size()] == ',' || longTitle[kept.size()] == ':',
              true)
        << cut;  // cut between words
    EXPECT_EQ(PixelCanvas::Fit("Two ropes", 14, FontStyle::Normal, 180, 2), "Two ropes");
}

// Each new pixel covers a 2 by 2 block with two white and two black pixels, so the average is 510
// / 4 = 127.5. The tolerance of 1 accepts rounding either way.
TEST(ContactSheet, ShrinkAveragesThePixelsUnderEachNewOne) {
    Bitmap checker(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            // Pixels are stored row by row with four bytes each, so pixel (1, 1) of this 4 wide
            // bitmap starts at byte 20.
            std::uint8_t* p = checker.data() + (y * 4 + x) * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    const Bitmap half = Shrink(checker, 2, 1);
    ASSERT_EQ(half.width(), 2);
    ASSERT_EQ(half.height(), 1);
    for (int x = 0; x < 2; ++x)
        EXPECT_TRUE(Near(half.At(x, 0), {128, 128, 128, 255}, 1));
    // An empty picture stays empty and does not turn into a blank 3 by 3 one.
    EXPECT_TRUE(Shrink(Bitmap(), 3, 3).empty());
}

TEST(SheetPlay, PicturesTheDrawingPhaseAndTheEndOfTheTipPlay) {
    TempDir dir;
    // A picture of an earlier run stands for nothing once the level no longer draws.
    const auto stale = DrawingPicturePath(dir.path(), "2-Broken");
    ASSERT_TRUE(Bitmap(4, 4, {1, 2, 3, 255}).WritePng(stale));

    std::vector<PlayMoment> moments;
    LevelCheckLimits limits;
    // The callback refers to the local list, which therefore has to outlive the play.
    limits.onMoment = [&](PlayMoment m) { moments.push_back(m); };
    const LevelPlay won =
        SheetPlay(CodeGame({{"1-Hang", HangLevel{}.Builder()}}), "1-Hang", dir.path(), limits);
    EXPECT_EQ(won.verdict, GameStates::Win) << testing::PrintToString(won.problems);
    // Each moment is reported once, the start of the drawing phase before the end.
    EXPECT_EQ(moments, (std::vector<PlayMoment>{PlayMoment::DrawingBegan, PlayMoment::Ended}));
    std::string error;
    const Bitmap drawing = ReadPng(DrawingPicturePath(dir.path(), "1-Hang").string(), error);
    const Bitmap end = ReadPng(EndPicturePath(dir.path(), "1-Hang").string(), error);
    ASSERT_FALSE(drawing.empty()) << error;
    ASSERT_FALSE(end.empty()) << error;
    EXPECT_EQ(drawing.width(), 540);
    EXPECT_EQ(drawing.height(), 960);
    EXPECT_NE(drawing.rgba(), end.rgba());  // the ropes were drawn and the play ran on

    // This level never gives a drawing picture. The play must remove the old file and list the
    // lack of a picture among its problems, or the sheet would show a picture that no longer
    // matches the level.
    const LevelPlay broken = SheetPlay(CodeGame({{"2-Broken", BrokenLevel()}}), "2-Broken", dir.path());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::any_of(broken.problems.begin(), broken.problems.end(), [](const std::string& p) {
        return p.find("no picture of the drawing phase") != std::string::npos;
    })) << testing::PrintToString(broken.problems);
}

}  // namespace
}  // namespace knot::test
