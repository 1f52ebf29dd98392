/*
 * Finds font files, opens them with SDL2_ttf once per pixel size and style, and packs the rendered
 * glyphs into texture pages. LoadDefault and Default share one font kept in function statics, and
 * a failed load is remembered. GetGlyph does the main work: on a cache miss it takes a face from
 * Face, renders and crops the glyph, gets a place from Pack and copies the coverage there.
 * DecodeUtf8 uses none of this state and yields code points of the kind GetGlyph takes.
 */
#include "engine/gui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace knot {
namespace {

std::unique_ptr<Font>& Shared() {
    static std::unique_ptr<Font> font;
    return font;
}
bool& Failed() {
    static bool failed = false;
    return failed;
}
std::string& FailReason() {
    static std::string reason;
    return reason;
}

std::string Find(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        std::error_code ec;
        // The error_code overload reports a path that cannot be examined as false instead of
        // throwing, so the search goes on.
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace

std::vector<std::string> Font::SearchPaths(FontStyle style) {
    const char* file = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<std::string> out;
    // The variable replaces the regular face only; bold is still looked for in the directories
    // below.
    if (style == FontStyle::Normal)
        if (const char* env = std::getenv("KNOT_FONT"); env && *env) out.emplace_back(env);
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/",
                            "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/"})
        out.push_back(std::string(dir) + file);
    return out;
}

std::unique_ptr<Font> Font::Open(const std::vector<std::string>& regularPaths,
                                 const std::vector<std::string>& boldPaths, std::string& error) {
    std::string regular = Find(regularPaths);
    if (regular.empty()) {
        error = "no interface font: DejaVu Sans (Debian package fonts-dejavu-core) was not found at";
        for (const std::string& p : regularPaths)
            error += " " + p;
        return nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start SDL2_ttf: ") + TTF_GetError();
        return nullptr;
    }
    std::string bold = Find(boldPaths);
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<Font> font(new Font(regular, bold.empty() ? regular : bold));
    // Opening one size proves that the file is a usable font before it is handed out; the face
    // stays cached.
    if (!font->Face(16, FontStyle::Normal)) {
        error = "cannot open the interface font " + regular + ": " + TTF_GetError();
        return nullptr;
    }
    return font;
}

std::string Font::LoadDefault() {
    if (Shared()) return {};
    // A failure is final for the run: later calls return the stored reason without searching or
    // logging again.
    if (Failed()) return FailReason();
    Shared() = Open(SearchPaths(FontStyle::Normal), SearchPaths(FontStyle::Bold), FailReason());
    if (!Shared()) {
        Failed() = true;
        Log::Error(FailReason());
        return FailReason();
    }
    return {};
}

Font* Font::Default() {
    if (!Shared() && !Failed()) LoadDefault();
    return Shared().get();
}

Font::Font(std::string regular, std::string bold) : paths_{std::move(regular), std::move(bold)} {}

Font::~Font() {
    // Sizes that failed to open are cached as null and have nothing to close.
    for (auto& [key, face] : faces_)
        if (face) TTF_CloseFont(face);
}

TTF_Font* Font::Face(int pixelSize, FontStyle style) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(pixelSize, static_cast<int>(style));
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    TTF_Font* face = TTF_OpenFont(paths_[static_cast<int>(style)].c_str(), pixelSize);
    if (face) {
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
        TTF_SetFontKerning(face, 1);
    } else {
        Log::Error("cannot open ", paths_[static_cast<int>(style)], " at ", pixelSize,
                   " px: ", TTF_GetError());
    }
    // Failures are stored too, so a bad size is tried and logged once, not at each request. The
    // font owns these faces until its destructor.
    faces_[key] = face;
    return face;
}

int Font::Ascent(int pixelSize, FontStyle style) {
    TTF_Font* f = Face(pixelSize, style);
    return f ? TTF_FontAscent(f) : 0;
}

int Font::LineSkip(int pixelSize, FontStyle style) {
    TTF_Font* f = Face(pixelSize, style);
    return f ? TTF_FontLineSkip(f) : 0;
}

int Font::Kerning(int pixelSize, FontStyle style, char32_t left, char32_t right) {
    TTF_Font* f = Face(pixelSize, style);
    return f ? TTF_GetFontKerningSizeGlyphs32(f, left, right) : 0;
}

// Fills a page in rows, left to right, each as tall as its tallest glyph. A 10x12 glyph takes a
// 12x14 cell: the first lands at (1, 1), the next at x = 13. A glyph over 1022 pixels either way
// is refused before any state changes.
bool Font::Pack(int w, int h, int& x, int& y) {
    constexpr int kPad = 2;  // keeps bilinear sampling from reaching a neighbour
    if (w + kPad > kPageSize || h + kPad > kPageSize) return false;
    if (pages_.empty() || shelfX_ + w + kPad > kPageSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (pages_.empty() || shelfY_ + h + kPad > kPageSize) {
        // The page starts white and fully transparent, so copying a glyph need only write alpha,
        // and filtering at its edge does not darken the colour.
        pages_.push_back(std::make_shared<Texture>(Bitmap(kPageSize, kPageSize, Color32{255, 255, 255, 0})));
        shelfX_ = shelfY_ = shelfH_ = 0;
    }
    x = shelfX_ + kPad / 2;
    y = shelfY_ + kPad / 2;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h + kPad);
    return true;
}

const Font::Glyph* Font::GetGlyph(int pixelSize, FontStyle style, char32_t cp) {
    // Clamped as in Face, so sizes above the limit share one cache entry.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_tuple(pixelSize, static_cast<int>(style), cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second.advance >= 0 ? &it->second : nullptr;
    TTF_Font* face = Face(pixelSize, style);
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (!face || !TTF_GlyphIsProvided32(face, cp) ||
        TTF_GlyphMetrics32(face, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        g.advance = -1;
        glyphs_[key] = g;
        return cp == U'?' ? nullptr : GetGlyph(pixelSize, style, U'?');
    }
    g.advance = advance;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face, cp, SDL_Color{255, 255, 255, 255});
    // RGBA32 fixes the byte order on every platform, which puts alpha at byte 3 of each pixel.
    SDL_Surface* surface = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (surface) {
        // Crop to the inked pixels; the surface's left edge is the pen, or
        // the glyph's left bearing when that reaches back past it.
        const int w = surface->w, h = surface->h;
        auto alphaAt = [&](int x, int y) {
            return static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + x * 4 + 3];
        };
        // The box starts inside out. With no inked pixel `x1` stays -1, the test below fails, and
        // a space takes no atlas room but keeps its advance.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        SDL_LockSurface(surface);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (alphaAt(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        int px = 0, py = 0;
        if (x1 >= x0 && Pack(x1 - x0 + 1, y1 - y0 + 1, px, py)) {
            // Pack places glyphs on the last page only, so that is the one to edit.
            Bitmap& page = pages_.back()->EditPixels();
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    std::uint8_t* d =
                        page.data() + (static_cast<std::size_t>(py + y - y0) * kPageSize + (px + x - x0)) * 4;
                    d[3] = alphaAt(x, y);
                }
            g.page = static_cast<int>(pages_.size()) - 1;
            g.width = x1 - x0 + 1;
            g.height = y1 - y0 + 1;
            // With a bearing of -2 and ink from column 0, x is -2; with a bearing of 3 and ink
            // from column 3, it is 3.
            g.x = std::min(0, minx) + x0;
            g.y = y0;
            const float inv = 1.0f / kPageSize;
            g.uv = {static_cast<float>(px) * inv, static_cast<float>(py) * inv,
                    static_cast<float>(g.width) * inv, static_cast<float>(g.height) * inv};
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    // Map nodes do not move on insertion, so the returned pointer outlasts later glyphs.
    return &(glyphs_[key] = g);
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // invalid lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the loop, so a sequence cut off by the end of the string is not read past
        // it.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (n & 0x3F);
        }
        if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping one byte lets decoding pick up at the next valid lead; a lone E2 82 gives
            // two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

}  // namespace knot
