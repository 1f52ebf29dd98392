/*
 * Draws shapes, pictures and text in pixel coordinates, with y running down, and turns them into a
 * bitmap on the CPU. The drawing methods add to one draw list, and Render hands that list to the
 * software renderer. The list carries a current state, untextured and unmasked, which the shape
 * methods depend on; Image changes it and has to put it back. Shrink and ReadPng stand apart from
 * the canvas and work on bitmaps directly.
 */
#include "content/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/gui/Text.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"

// Only this file reads PNGs into the game library; tests bring their own copy.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace knot {

// A width or height below 1 is raised to 1. The state set here is the one that Fill, the lines and
// Dot draw with.
PixelCanvas::PixelCanvas(int width, int height, Color background) {
    list_.Reset(std::max(width, 1), std::max(height, 1), background);
    list_.SetState(false, MaskInteraction::None);
}

void PixelCanvas::Fill(Rect r, Color c) {
    const Vec2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    list_.FillConvex(p, c);
}

void PixelCanvas::Line(Vec2 a, Vec2 b, float width, Color c) {
    const Vec2 p[2] = {a, b};
    list_.Stroke(p, width, c, false);
}

// Fewer than two points make no line, so nothing is drawn.
void PixelCanvas::Polyline(std::span<const Vec2> points, float width, Color c) {
    if (points.size() >= 2) list_.Stroke(points, width, c, false);
}

void PixelCanvas::DashedLine(Vec2 a, Vec2 b, float width, float dash, Color c) {
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero length would divide by zero below, and a dash of zero or less would keep the loop
    // from advancing.
    if (length <= 0 || dash <= 0) return;
    const Vec2 step = d * (1.0f / length);
    // Gaps are as long as dashes, and the last dash is cut at the end: a length of 25 with dash 10
    // draws 0 to 10 and 20 to 25.
    for (float s = 0; s < length; s += 2 * dash)
        Line(a + step * s, a + step * std::min(s + dash, length), width, c);
}

void PixelCanvas::Dot(Vec2 center, float radius, Color c) {
    // At least 12 corners, 30 degrees apart, however small the dot. The corners stop short of the
    // full turn, so the first is not repeated.
    const int n = std::max(12, ArcSegments(radius, 2 * 3.14159265f, 0.25f));
    std::vector<Vec2> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        p[static_cast<std::size_t>(i)] = center + Vec2{std::cos(t), std::sin(t)} * radius;
    }
    list_.FillConvex(p, c);
}

void PixelCanvas::Image(const Bitmap& image, Vec2 topLeft) {
    if (image.empty()) return;
    // Nearest texels at one texel a pixel: the picture lands unchanged.
    auto texture = std::make_shared<Texture>(image, false);
    // Whole pixels are needed for texels to line up with pixels: a left edge at 10.4 moves to 10.
    const float x = std::round(topLeft.x), y = std::round(topLeft.y);
    const float w = static_cast<float>(image.width()), h = static_cast<float>(image.height());
    list_.SetState(false, MaskInteraction::None, texture);
    const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    list_.TexturedQuad(corners, Rect{0, 0, 1, 1}, Color::White());
    // Takes the texture off again; otherwise the next fill or line would be drawn with the picture
    // still set.
    list_.SetState(false, MaskInteraction::None);
}

// Returns the laid-out width, or 0 when there is no font or no text. A box with a height cuts off
// the text that overflows it; with height 0 the text runs on downwards.
int PixelCanvas::Text(const std::string& text, Vec2 topLeft, int pixelSize, Color c, FontStyle style,
                      Vec2 box, TextAnchor align) {
    Font* font = Font::Default();
    if (!font || text.empty()) return 0;
    TextStyle ts;
    ts.text = text;
    ts.fontStyle = style;
    ts.alignment = align;
    ts.verticalOverflow =
        box.y > 0 ? TextStyle::VerticalOverflow::Truncate : TextStyle::VerticalOverflow::Overflow;
    const int px = std::clamp(pixelSize, 1, Font::kMaxPixelSize);
    const TextStyle::Layout layout = ts.LayOut(*font, px, box);
    // The layout runs y up from the box's top edge; the canvas runs y down.
    Affine2 flip;
    // The flip mirrors the origin as well as the glyphs, so the origin's y is negated beforehand:
    // 40 goes in as -40 and comes out as 40.
    flip.d = -1;
    DrawTextLayout(list_, *font, layout, flip, {topLeft.x, -topLeft.y}, 1, c, MaskInteraction::None);
    return layout.width;
}

// Clamps the size as Text does, so both use the same font size when the request is out of range.
int PixelCanvas::TextWidth(const std::string& text, int pixelSize, FontStyle style) {
    Font* font = Font::Default();
    if (!font || text.empty()) return 0;
    TextStyle ts;
    ts.text = text;
    ts.fontStyle = style;
    return ts.LayOut(*font, std::clamp(pixelSize, 1, Font::kMaxPixelSize), {0, 0}).width;
}

// Drops whole words from the end until the rest, with an ellipsis, lays out in maxLines at this
// width. A text that fits comes back unchanged, as it does when there is no font to measure with.
std::string PixelCanvas::Fit(const std::string& text, int pixelSize, FontStyle style, int width,
                             int maxLines) {
    Font* font = Font::Default();
    if (!font) return text;
    TextStyle ts;
    ts.fontStyle = style;
    const int px = std::clamp(pixelSize, 1, Font::kMaxPixelSize);
    const Vec2 box{static_cast<float>(width), 0};
    auto fits = [&](const std::string& t) {
        ts.text = t;
        return ts.LayOut(*font, px, box).lines <= maxLines;
    };
    if (fits(text)) return text;
    std::string cut = text;
    while (!cut.empty()) {
        const std::size_t space = cut.find_last_of(' ');
        // Cuts at the last space and removes it too, so each pass shortens the text and the loop
        // ends. From "red, green, blue" it leaves "red, green,", and the loop below trims the
        // comma to give "red, green…". A single long word leaves nothing, and the result is the
        // bare ellipsis.
        cut.resize(space == std::string::npos ? 0 : space);
        while (!cut.empty() &&
               (cut.back() == ' ' || cut.back() == ',' || cut.back() == ';' || cut.back() == ':'))
            cut.pop_back();
        if (!cut.empty() && fits(cut + "\u2026")) return cut + "\u2026";
    }
    return "\u2026";
}

// Without a font the pixel size stands in, so a caller stepping down line by line still advances.
int PixelCanvas::LineSkip(int pixelSize, FontStyle style) {
    Font* font = Font::Default();
    return font ? font->LineSkip(std::clamp(pixelSize, 1, Font::kMaxPixelSize), style) : pixelSize;
}

Bitmap PixelCanvas::Render() const {
    SoftwareRenderer software;
    return software.Render(list_);
}

// Averages the block of source pixels under each output pixel. Blocks grow outwards to whole
// pixels, so neighbours may share some: from 5 wide to 2, the blocks are columns 0 to 2 and 2 to
// 4. An empty image or a size of zero or less gives an empty bitmap.
Bitmap Shrink(const Bitmap& image, int width, int height) {
    if (image.empty() || width <= 0 || height <= 0) return {};
    Bitmap out(width, height);
    const double sx = static_cast<double>(image.width()) / width;
    const double sy = static_cast<double>(image.height()) / height;
    std::uint8_t* dst = out.data();
    const std::uint8_t* src = image.data();
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(y * sy);
        // At least one row, so n below is not zero even when the output is larger than the source.
        const int y1 = std::max(y0 + 1, std::min(image.height(), static_cast<int>(std::ceil((y + 1) * sy))));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * sx);
            const int x1 =
                std::max(x0 + 1, std::min(image.width(), static_cast<int>(std::ceil((x + 1) * sx))));
            // Colour weighted by alpha, so transparent pixels do not darken an edge.
            double r = 0, g = 0, b = 0, alpha = 0;
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u) {
                    const std::uint8_t* p = src + (static_cast<std::size_t>(v) * image.width() + u) * 4;
                    const double pa = p[3];
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    alpha += pa;
                }
            const int n = (y1 - y0) * (x1 - x0);
            // Colour divides by the alpha sum and alpha by the pixel count. Opaque red beside a
            // transparent pixel stays at red 255, with alpha 127.5 rounded to 128. A fully
            // transparent block has no sum to divide by, so its colour bytes are left as the new
            // bitmap had them.
            if (alpha > 0) {
                dst[0] = static_cast<std::uint8_t>(r / alpha + 0.5);
                dst[1] = static_cast<std::uint8_t>(g / alpha + 0.5);
                dst[2] = static_cast<std::uint8_t>(b / alpha + 0.5);
            }
            dst[3] = static_cast<std::uint8_t>(alpha / n + 0.5);
            dst += 4;
        }
    }
    return out;
}

// On failure it fills `error` and returns an empty bitmap; on success `error` is left as it was.
Bitmap ReadPng(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks for four channels whatever the file holds, which is the layout copied below;
    // `channels` receives the file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "cannot be read";
        return {};
    }
    Bitmap out(w, h);
    std::copy(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, out.data());
    // The library allocated the pixels, so they are released here once the bitmap has its copy.
    stbi_image_free(pixels);
    return out;
}

}  // namespace knot
