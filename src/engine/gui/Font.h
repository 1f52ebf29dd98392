#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace knot {

enum class FontStyle { Normal, Bold };

// The interface's typeface, DejaVu Sans from the system, rasterised by
// SDL2_ttf at the exact pixel size a text is shown at, so text stays crisp
// on dense screens. Glyphs are cached in atlas textures, white with the
// coverage as alpha, that the text's colour tints.
class Font {
  public:
    struct Glyph {
        int page = -1;     // -1: nothing to draw (a space)
        Rect uv;           // in the page, 0 to 1
        int x = 0, y = 0;  // top-left of the bitmap from the pen, y down from the line's top
        int width = 0, height = 0;
        int advance = 0;
    };

    // The shared font, loaded on first use; null when no font file is found,
    // after one error naming every path tried.
    static Font* Default();
    // Loads the shared font now: the empty string when it is there, else the
    // error (which names the paths tried). The game calls it at start-up.
    static std::string LoadDefault();
    // Where the regular face is looked for, in order: $KNOT_FONT first when set.
    static std::vector<std::string> SearchPaths(FontStyle style);
    // A font from the first regular and bold files that exist (bold falls
    // back to regular); null with `error` naming every regular path tried.
    static std::unique_ptr<Font> Open(const std::vector<std::string>& regular,
                                      const std::vector<std::string>& bold, std::string& error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null for a code point the font cannot draw; it falls back to '?' itself.
    const Glyph* GetGlyph(int pixelSize, FontStyle style, char32_t codepoint);
    int Kerning(int pixelSize, FontStyle style, char32_t left, char32_t right);
    int Ascent(int pixelSize, FontStyle style);
    int LineSkip(int pixelSize, FontStyle style);
    const std::shared_ptr<Texture>& page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPixelSize = 512;

  private:
    Font(std::string regular, std::string bold);
    TTF_Font* Face(int pixelSize, FontStyle style);
    bool Pack(int w, int h, int& x, int& y);

    std::string paths_[2];
    std::map<std::pair<int, int>, TTF_Font*> faces_;
    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs_;
    std::vector<std::shared_ptr<Texture>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

// Code points of UTF-8 text; a malformed byte reads as U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace knot
