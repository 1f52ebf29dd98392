/*
 * Puts level pictures together on one labelled sheet, and plays a level to take the pictures of
 * its drawing phase and its end. ContactSheet works purely on the bitmaps and texts it is given:
 * it fixes all sizes first, then paints cell by cell onto one canvas. SheetPlay hooks into the
 * play's moments and writes to the paths that the two path functions build, so code that looks for
 * the pictures should build them the same way.
 */
#include "content/LevelSheet.h"

#include <algorithm>
#include <cmath>

#include "content/PixelCanvas.h"
#include "content/ui/UiStyle.h"
#include "engine/render/RenderSystem.h"

namespace knot {
namespace {
constexpr int kTagPixels = 20;
constexpr int kTitlePixels = 14;
}  // namespace

Bitmap ContactSheet(const std::vector<SheetEntry>& entries, const std::string& heading,
                    const SheetLayout& l) {
    namespace P = ui::Palette;
    int thumbHeight = l.thumbWidth * 16 / 9;
    // The first picture there is sets the height of every thumbnail: 1080 by 1920 at a width of
    // 180 gives 320.
    for (const SheetEntry& e : entries)
        if (!e.picture.empty()) {
            thumbHeight = static_cast<int>(
                std::lround(static_cast<double>(l.thumbWidth) * e.picture.height() / e.picture.width()));
            break;
        }
    const int count = static_cast<int>(entries.size());
    // Fewer entries than columns make a narrower sheet. An empty list still counts as one column,
    // which keeps the divisions below from dividing by zero.
    const int columns = std::clamp(count, 1, std::max(1, l.columns));
    // Rounded up: 7 entries in 6 columns give (7 + 5) / 6 = 2 rows.
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int cellW = l.thumbWidth, cellH = thumbHeight + l.labelHeight;
    const int width = 2 * l.margin + columns * cellW + (columns - 1) * l.gap;
    const int height = 2 * l.margin + l.headingHeight + rows * cellH + (rows - 1) * l.gap;
    PixelCanvas c(width, height, P::Paper);
    // The heading on one line: smaller type on a narrow sheet, then cut.
    const int room = width - 2 * l.margin;
    int headingPixels = 26;
    while (headingPixels > 14 && PixelCanvas::TextWidth(heading, headingPixels, FontStyle::Bold) > room)
        --headingPixels;
    c.Text(PixelCanvas::Fit(heading, headingPixels, FontStyle::Bold, room, 1),
           {static_cast<float>(l.margin), static_cast<float>(l.margin)}, headingPixels, P::Ink,
           FontStyle::Bold);

    for (int i = 0; i < count; ++i) {
        const SheetEntry& e = entries[static_cast<std::size_t>(i)];
        // The remainder picks the column and the quotient the row; with 6 columns, entry 7 lands
        // in the second column of the second row.
        const float x = static_cast<float>(l.margin + (i % columns) * (cellW + l.gap));
        const float y = static_cast<float>(l.margin + l.headingHeight + (i / columns) * (cellH + l.gap));
        const float w = static_cast<float>(l.thumbWidth), h = static_cast<float>(thumbHeight);
        // Painted before the picture, so that only a rim of two pixels stays visible around it.
        c.Fill({x - 2, y - 2, w + 4, h + 4}, P::PaperShade);
        if (e.picture.empty()) {
            c.Fill({x, y, w, h}, P::Locked);
            c.Text("no picture", {x, y}, 18, P::LockedInk, FontStyle::Bold, {w, h}, TextAnchor::MiddleCenter);
        } else {
            c.Image(Shrink(e.picture, l.thumbWidth, thumbHeight), {x, y});
        }
        // The tag, bold, and under it the title, cut to the lines there is room for.
        const float ly = y + h + 6;
        c.Text(e.tag, {x, ly}, kTagPixels, P::Ink, FontStyle::Bold);
        const int skip = PixelCanvas::LineSkip(kTitlePixels);
        // What the label has left after the gap of 6 and the tag's line, in whole title lines; at
        // least one, even if the label is too low for it.
        const int lines =
            std::max(1, (l.labelHeight - 6 - PixelCanvas::LineSkip(kTagPixels, FontStyle::Bold)) / skip);
        c.Text(PixelCanvas::Fit(e.title, kTitlePixels, FontStyle::Normal, l.thumbWidth, lines),
               {x, ly + static_cast<float>(PixelCanvas::LineSkip(kTagPixels, FontStyle::Bold))}, kTitlePixels,
               P::InkSoft, FontStyle::Normal, {w, static_cast<float>(lines * skip)});
    }
    return c.Render();
}

std::filesystem::path DrawingPicturePath(const std::filesystem::path& dir, const std::string& scene) {
    return dir / (scene + "-drawing.png");
}

std::filesystem::path EndPicturePath(const std::filesystem::path& dir, const std::string& scene) {
    return dir / (scene + "-end.png");
}

LevelPlay SheetPlay(const SceneRegistrar& registrar, const std::string& scene,
                    const std::filesystem::path& dir, const LevelCheckLimits& limits) {
    const std::filesystem::path drawing = DrawingPicturePath(dir, scene), end = EndPicturePath(dir, scene);
    for (const auto& p : {drawing, end}) {
        // With an error code, remove does not throw, and a file that was not there is no error.
        std::error_code ec;
        std::filesystem::remove(p, ec);
    }
    // Collected apart because `play` does not exist until PlayLevel returns, while the pictures
    // are taken during it.
    std::vector<std::string> problems;
    bool drew = false;
    // The game draws what the window would show, HUD included; headless runs keep no renderer of their own.
    auto shoot = [&](const std::filesystem::path& path) {
        RenderSystem render;
        if (!render.CaptureNow().WritePng(path)) problems.push_back("cannot write " + path.string());
    };
    LevelCheckLimits watched = limits;
    // The caller's own hook still runs, ahead of the capture. The lambda refers to locals of this
    // function, so it must not be called after the return.
    watched.onMoment = [&](PlayMoment moment) {
        if (limits.onMoment) limits.onMoment(moment);
        // Only the first drawing phase is pictured, should the moment come again; `drew` also
        // tells afterwards whether it came at all.
        if (moment == PlayMoment::DrawingBegan && !drew) {
            drew = true;
            shoot(drawing);
        }
        if (moment == PlayMoment::Ended) shoot(end);
    };
    LevelPlay play = PlayLevel(registrar, scene, AutoplayMode::Tips, watched);
    if (!drew) problems.push_back("no picture of the drawing phase: it never began");
    play.problems.insert(play.problems.end(), problems.begin(), problems.end());
    return play;
}

}  // namespace knot
