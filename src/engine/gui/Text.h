#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gui/Font.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/LayoutGroup.h"

namespace knot {

// What a text says and how it is set, shared by interface and world texts:
// UTF-8 text `fontSize` units high, aligned in its box by `alignment`,
// wrapped at spaces (or inside a word longer than the box) when
// `horizontalOverflow` is Wrap; lines that do not fit below the box are
// dropped when `verticalOverflow` is Truncate.
struct TextStyle {
    enum class Overflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    std::string text;
    float fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Overflow horizontalOverflow = Overflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
    float lineSpacing = 1;
    // When wrapping, evens out the lines: the narrowest wrap that needs no
    // more lines than the box's width does, so a short sentence breaks into
    // two halves instead of a full line and one stray word.
    bool balanceLines = false;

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
    // Lays the text out for a box of `boxPixels` (pixels; 0 wide means no
    // wrapping) at `pixelSize`.
    Layout LayOut(Font& font, int pixelSize, Vec2 boxPixels) const;
};

// Appends a laid-out text's glyph quads. `origin` is the box's top-left
// corner in the local space `toPixel` maps from, `unit` local units per
// layout pixel; glyphs land on whole pixels when the mapping is upright at
// one pixel per layout pixel.
void DrawTextLayout(DrawList& list, Font& font, const TextStyle::Layout& layout, const Affine2& toPixel,
                    Vec2 origin, float unit, Color color, MaskInteraction mask);

// An interface text: a TextStyle in its RectTransform's box, in canvas
// units, drawn at the screen's pixel size.
class Text : public Graphic, public TextStyle {
  public:
    Text() { raycastTarget = false; }

    void Populate(GuiDrawContext& ctx) override;
    // The size the text wants, canvas units, at a canvas scale.
    Vec2 PreferredSize(float scale = 1);

  private:
    Layout layout_;
};

}  // namespace knot
