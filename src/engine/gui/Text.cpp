/*
 * Turns UTF-8 text into placed glyphs and those into textured quads. LayOut decodes the text,
 * breaks it into lines, then trims, truncates and aligns them in whole pixels of one font size.
 * DrawTextLayout maps the result through an affine transform into the draw list. Text::Populate
 * runs both for a canvas rectangle, while PreferredSize runs the layout alone without a box.
 * Placed glyphs point into the font, so a layout is usable only as long as the font keeps them.
 */
#include "engine/gui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gui/RectTransform.h"

namespace knot {
namespace {

struct Word {
    std::size_t begin, end;  // code points, spaces excluded
};

}  // namespace

TextStyle::Layout TextStyle::LayOut(Font& font, int pixelSize, Vec2 box) const {
    Layout out;
    out.pixelSize = pixelSize;
    const std::u32string cps = DecodeUtf8(text);
    // At least one pixel, because truncation below divides by the skip and a line spacing of 0
    // would make it zero.
    const int skip =
        std::max(1, static_cast<int>(std::lround(font.LineSkip(pixelSize, fontStyle) * lineSpacing)));
    const bool wrap = horizontalOverflow == Overflow::Wrap && box.x > 0;

    // Kerning belongs to the pair, so `prev` is 0 at the start of a line, where there is no left
    // neighbour.
    auto advanceOf = [&](char32_t prev, char32_t cp) {
        const Font::Glyph* g = font.GetGlyph(pixelSize, fontStyle, cp);
        int k = prev ? font.Kerning(pixelSize, fontStyle, prev, cp) : 0;
        return (g ? g->advance : 0) + k;
    };

    // Break into lines of code-point ranges, greedily at `wrapWidth` pixels.
    struct Line {
        std::size_t begin, end;
        int width;
    };
    auto breakLines = [&](float wrapWidth) {
        std::vector<Line> lines;
        std::size_t i = 0;
        // The `<=` lets a trailing newline open one more, empty line: "a\n" gives the ranges 0 to
        // 1 and 2 to 2. Empty text gives one empty line.
        while (i <= cps.size()) {
            std::size_t nl = cps.find(U'\n', i);
            std::size_t paraEnd = nl == std::u32string::npos ? cps.size() : nl;
            std::size_t lineBegin = i;
            int width = 0;
            std::size_t lastBreak = std::u32string::npos;
            int widthAtBreak = 0;
            char32_t prev = 0;
            for (std::size_t k = i; k < paraEnd; ++k) {
                char32_t cp = cps[k];
                if (cp == U'\r') continue;
                int adv = advanceOf(prev, cp);
                if (wrap && cp != U' ' && width + adv > wrapWidth && k > lineBegin) {
                    if (lastBreak != std::u32string::npos) {
                        lines.push_back({lineBegin, lastBreak, widthAtBreak});
                        k = lastBreak;  // resumes after the space
                    } else {
                        lines.push_back({lineBegin, k, width});
                        --k;  // this code point starts the next line
                    }
                    lineBegin = k + 1;
                    width = 0;
                    prev = 0;
                    lastBreak = std::u32string::npos;
                    continue;
                }
                if (cp == U' ') {
                    lastBreak = k;
                    widthAtBreak = width;
                }
                width += adv;
                prev = cp;
            }
            lines.push_back({lineBegin, paraEnd, width});
            if (nl == std::u32string::npos) break;
            i = nl + 1;
        }
        return lines;
    };
    std::vector<Line> lines = breakLines(box.x);
    if (wrap && balanceLines && lines.size() > 1) {
        // Fewer lines never come from a narrower wrap, so the narrowest wrap
        // that keeps the count is found by halving. It stays no narrower than
        // the widest word, so that no word is cut that the box kept whole.
        int widestWord = 0, word = 0;
        char32_t prev = 0;
        for (char32_t cp : cps) {
            if (cp == U' ' || cp == U'\n') {
                word = 0;
                prev = 0;
                continue;
            }
            word += advanceOf(prev, cp);
            prev = cp;
            widestWord = std::max(widestWord, word);
        }
        // `hi` stays a width that keeps the line count, so the loop ends on a valid one. With
        // characters 10 wide, "aaa bb cc" in a box of 80 first breaks into "aaa bb" and "cc"; the
        // search ends at 50, giving "aaa" and "bb cc". If a word is wider than the box, the first
        // breaking stands.
        int lo = widestWord, hi = static_cast<int>(std::ceil(box.x));
        if (lo < hi) {
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (breakLines(static_cast<float>(mid)).size() <= lines.size())
                    hi = mid;
                else
                    lo = mid + 1;
            }
            lines = breakLines(static_cast<float>(hi));
        }
    }
    // Trailing spaces do not count towards alignment.
    for (Line& l : lines) {
        while (l.end > l.begin && cps[l.end - 1] == U' ') {
            --l.end;
            // Measured afresh rather than by subtracting the space, whose advance can include
            // kerning with its neighbour.
            l.width = 0;
            char32_t prev = 0;
            for (std::size_t k = l.begin; k < l.end; ++k) {
                l.width += advanceOf(prev, cps[k]);
                prev = cps[k];
            }
        }
    }
    if (verticalOverflow == VerticalOverflow::Truncate && box.y > 0) {
        // Only whole lines count, but the first one stays even if too tall: 100 pixels at a skip
        // of 40 keep two lines.
        std::size_t fit =
            std::max<std::size_t>(1, static_cast<std::size_t>(box.y / static_cast<float>(skip)));
        if (lines.size() > fit) lines.resize(fit);
    }
    // Relies on TextAnchor counting in rows of three, columns first: the value 4 gives 0.5 and
    // 0.5, centred both ways.
    const float ax = static_cast<float>(static_cast<int>(alignment) % 3) * 0.5f;
    const float ay = static_cast<float>(static_cast<int>(alignment) / 3) * 0.5f;
    const int blockH = skip * static_cast<int>(lines.size());
    // Negative when the block is taller than the box and not top-aligned: 140 pixels of text
    // centred in 100 start at -20.
    const int top = static_cast<int>(std::lround((box.y - static_cast<float>(blockH)) * ay));
    out.lines = static_cast<int>(lines.size());
    out.height = blockH;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        out.width = std::max(out.width, l.width);
        int pen = static_cast<int>(std::lround((box.x - static_cast<float>(l.width)) * ax));
        int y = top + static_cast<int>(li) * skip;
        char32_t prev = 0;
        for (std::size_t k = l.begin; k < l.end; ++k) {
            char32_t cp = cps[k];
            if (cp == U'\r') continue;
            const Font::Glyph* g = font.GetGlyph(pixelSize, fontStyle, cp);
            if (!g) continue;
            if (prev) pen += font.Kerning(pixelSize, fontStyle, prev, cp);
            // A negative page means nothing to draw, yet the advance below still applies.
            if (g->page >= 0) out.glyphs.push_back({g, pen + g->x, y + g->y});
            pen += g->advance;
            prev = cp;
        }
    }
    return out;
}

Vec2 Text::PreferredSize(float scale) {
    Font* font = Font::Default();
    if (!font || scale <= 0) return {};
    int px = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, Font::kMaxPixelSize);
    // A zero box turns off wrapping and truncation, so the width is that of the longest paragraph.
    Layout l = LayOut(*font, px, {0, 0});
    return {static_cast<float>(l.width) / scale, static_cast<float>(l.height) / scale};
}

void DrawTextLayout(DrawList& list, Font& font, const TextStyle::Layout& layout, const Affine2& m,
                    Vec2 origin, float unit, Color c, MaskInteraction mask) {
    if (c.a <= 0 || layout.glyphs.empty()) return;
    auto toPixel = [&](Vec2 p) {
        Vec3 q = m.Apply(Vec3{p.x, p.y, 0});
        return Vec2{q.x, q.y};
    };
    // Whole pixels when the text is upright and one layout pixel is one screen pixel.
    Vec2 snap{0, 0};
    const float px = unit > 0 ? 1.0f / unit : 0;
    // `d` is compared negated because an upright mapping turns y up into y down.
    bool upright = std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && std::fabs(m.a - px) < 1e-3f * px &&
                   std::fabs(-m.d - px) < 1e-3f * px;
    if (upright) {
        Vec2 o = toPixel(origin);
        // One shift shared by all glyphs, so the spacing between them is kept.
        snap = {std::round(o.x) - o.x, std::round(o.y) - o.y};
    }
    // Matches no placed glyph's page, as LayOut places only pages from 0 up; the first glyph
    // therefore sets the state.
    int page = -2;
    for (const TextStyle::Placed& p : layout.glyphs) {
        const Font::Glyph& g = *p.glyph;
        if (g.page != page) {
            page = g.page;
            list.SetState(false, mask, font.page(page));
        }
        float x0 = origin.x + static_cast<float>(p.x) * unit, x1 = x0 + static_cast<float>(g.width) * unit;
        // Layout y runs down from the top while local y runs up, hence the subtraction.
        float y0 = origin.y - static_cast<float>(p.y) * unit, y1 = y0 - static_cast<float>(g.height) * unit;
        const Vec2 corners[4] = {toPixel({x0, y0}) + snap, toPixel({x1, y0}) + snap, toPixel({x1, y1}) + snap,
                                 toPixel({x0, y1}) + snap};
        const Vec2 uv[4] = {
            {g.uv.x, g.uv.y}, {g.uv.xMax(), g.uv.y}, {g.uv.xMax(), g.uv.yMax()}, {g.uv.x, g.uv.yMax()}};
        list.TexturedQuad(corners, uv, c);
    }
    list.SetState(false, mask);
}

void Text::Populate(GuiDrawContext& ctx) {
    if (text.empty() || fontSize <= 0) return;
    Font* font = Font::Default();
    const RectTransform* rt = rectTransform();
    if (!font || !rt) return;
    const Rect r = rt->laidOutRect();
    const float scale = ctx.scale;
    const int px = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, Font::kMaxPixelSize);
    // Laid out in pixels and drawn back in canvas units: at scale 2, a box 100 units wide is 200
    // pixels here, and each pixel is half a unit below.
    layout_ = LayOut(*font, px, {r.width * scale, r.height * scale});
    DrawTextLayout(ctx.list, *font, layout_, ctx.localToPixel, {r.x, r.yMax()}, 1.0f / scale, DrawColor(ctx),
                   MaskInteraction::None);
}

}  // namespace knot
