#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gui/Font.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/LayoutGroup.h"

namespace knot {

// A text box: UTF-8 text laid out in its box, `fontSize` canvas units high,
// aligned by `alignment`, wrapped at spaces (or inside a word longer than
// the box) when `horizontalOverflow` is Wrap. Lines that do not fit below
// the box are dropped when `verticalOverflow` is Truncate. Glyphs are drawn
// at the screen's pixel size on whole pixels.
class Text : public Graphic {
  public:
    enum class Overflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    std::string text;
    float fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Overflow horizontalOverflow = Overflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
    float lineSpacing = 1;

    Text() { raycastTarget = false; }

    void Populate(GuiDrawContext& ctx) override;

    // One laid-out glyph, in pixels of the given size from the box's
    // top-left corner, y down.
    struct Placed {
        const Font::Glyph* glyph;
        int x, y;
    };
    struct Layout {
        std::vector<Placed> glyphs;
        int lines = 0;
        int width = 0, height = 0;  // of the inked block, pixels
        int pixelSize = 0;
    };
    // Lays the text out for a box of `boxPixels` (pixels) at `pixelSize`.
    Layout LayOut(Font& font, int pixelSize, Vec2 boxPixels) const;
    // The size the text wants, canvas units, at a canvas scale.
    Vec2 PreferredSize(float scale = 1);

  private:
    Layout layout_;
};

}  // namespace knot
