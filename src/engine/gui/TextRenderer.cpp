#include "engine/gui/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace knot {

Bounds TextRenderer::bounds() const {
    // Generous: a line per paragraph as long as its characters, so culling never clips a text.
    float lines = 1 + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
    float w = std::max(boxSize.x, static_cast<float>(text.size()) * fontSize);
    float h = std::max(boxSize.y, lines * fontSize * 1.5f * std::max(lineSpacing, 1.0f));
    Bounds local{{(0.5f - pivot.x) * w, (0.5f - pivot.y) * h, 0}, {w, h, 0}};
    return TransformBounds(transform().localToWorld(), local);
}

void TextRenderer::Draw(RenderContext& ctx) {
    Font* font = Font::Default();
    if (!font || text.empty() || fontSize <= 0) return;
    const Affine2 m = ctx.worldToPixel * transform().localToWorld();
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));  // pixels per local unit
    if (!(scale > 0)) return;
    const int px = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, Font::kMaxPixelSize);
    const float unit = fontSize / static_cast<float>(px);  // local units per layout pixel
    const Vec2 box{boxSize.x / unit, boxSize.y / unit};
    layout_ = LayOut(*font, px, box);
    // With no box, the laid-out block itself is the box.
    const float w = boxSize.x > 0 ? boxSize.x : static_cast<float>(layout_.width) * unit;
    const float h = boxSize.y > 0 ? boxSize.y : static_cast<float>(layout_.height) * unit;
    if (boxSize.x <= 0 || boxSize.y <= 0) layout_ = LayOut(*font, px, {w / unit, h / unit});
    // The rasteriser's y runs down and the world's up: the world-to-pixel map already flips it.
    DrawTextLayout(ctx.list, *font, layout_, m, {-pivot.x * w, (1 - pivot.y) * h}, unit, ctx.Lit(color),
                   maskInteraction);
}

}  // namespace knot
