#pragma once
#include <span>
#include <string>

#include "engine/core/Math.h"
#include "engine/gui/Font.h"
#include "engine/gui/LayoutGroup.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawList.h"

namespace knot {

// A picture for the tools (contact sheets, plots) in pixels, origin top-left,
// y down, drawn with the game's own tessellation, type and software
// rasteriser, so it looks like the game and needs no plotting library.
class PixelCanvas {
  public:
    PixelCanvas(int width, int height, Color background);

    int width() const { return list_.width; }
    int height() const { return list_.height; }

    void Fill(Rect r, Color c);
    void Line(Vec2 a, Vec2 b, float width, Color c);
    void Polyline(std::span<const Vec2> points, float width, Color c);
    // A line of dashes `dash` pixels long with gaps as long.
    void DashedLine(Vec2 a, Vec2 b, float width, float dash, Color c);
    void Dot(Vec2 center, float radius, Color c);
    // An image at its own size, its top-left corner on a whole pixel.
    void Image(const Bitmap& image, Vec2 topLeft);

    // Text in the shared font at `pixelSize`, set in a box at `topLeft`
    // (0 wide: one unwrapped line per paragraph; lines below a box's height
    // are dropped). Returns the inked width in pixels; 0 without a font.
    int Text(const std::string& text, Vec2 topLeft, int pixelSize, Color c,
             FontStyle style = FontStyle::Normal, Vec2 box = {0, 0},
             TextAnchor align = TextAnchor::UpperLeft);
    // The width a one-line text would take.
    static int TextWidth(const std::string& text, int pixelSize, FontStyle style = FontStyle::Normal);
    // `text` as it fits in `maxLines` lines `width` pixels wide: whole, or cut
    // after a word with an ellipsis.
    static std::string Fit(const std::string& text, int pixelSize, FontStyle style, int width, int maxLines);
    // Pixels from one line of type to the next.
    static int LineSkip(int pixelSize, FontStyle style = FontStyle::Normal);

    Bitmap Render() const;

  private:
    DrawList list_;
};

// `image` scaled to `width` x `height` by averaging the pixels under each
// new one: thumbnails keep thin lines and text readable instead of aliasing.
Bitmap Shrink(const Bitmap& image, int width, int height);

// A PNG file as RGBA pixels; an empty bitmap and `error` when it cannot be read.
Bitmap ReadPng(const std::string& path, std::string& error);

}  // namespace knot
