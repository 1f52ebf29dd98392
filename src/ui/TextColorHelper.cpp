/*
 * Turns an HTML colour string into four channels from 0 to 1 and applies it to the text. A string
 * without a leading # is looked up among the names, one with it is read digit by digit, and both
 * routes return an empty optional on failure. SetColor relies on that to leave the text untouched.
 */
#include "ui/TextColorHelper.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/gui/Text.h"

namespace knot {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    std::string_view name;
    std::uint32_t rgba;
};

// Packed as red, green, blue, alpha from the highest byte down, the order FromRgba unpacks:
// orange, 0xffa500ff, gives 255, 165, 0 and 255, each divided by 255.
constexpr std::array<Named, 22> kNames{{
    {"red", 0xff0000ff},       {"cyan", 0x00ffffff},    {"blue", 0x0000ffff},   {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff},  {"yellow", 0xffff00ff}, {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff},   {"white", 0xffffffff},   {"silver", 0xc0c0c0ff}, {"grey", 0x808080ff},
    {"gray", 0x808080ff},      {"black", 0x000000ff},   {"orange", 0xffa500ff}, {"brown", 0xa52a2aff},
    {"maroon", 0x800000ff},    {"green", 0x008000ff},   {"olive", 0x808000ff},  {"navy", 0x000080ff},
    {"teal", 0x008080ff},      {"magenta", 0xff00ffff},
}};

Color FromRgba(std::uint32_t v) {
    auto ch = [v](int shift) { return static_cast<float>((v >> shift) & 0xffu) / 255.0f; };
    return {ch(24), ch(16), ch(8), ch(0)};
}

}  // namespace

std::optional<Color> TextColorHelper::ParseHtmlString(std::string_view html) {
    if (html.empty()) return std::nullopt;
    if (html[0] != '#') {
        // The table is in lower case, so the copy makes names match in any case. The lambda takes
        // unsigned char because tolower is undefined for negative values.
        std::string lower(html);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const Named& n : kNames)
            if (n.name == lower) return FromRgba(n.rgba);
        return std::nullopt;
    }
    std::string_view digits = html.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 and stays so when the string has only three channels.
    float out[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < channels; ++i) {
        int v;
        if (shortForm) {
            int d = Hex(digits[i]);
            if (d < 0) return std::nullopt;
            // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, and f becomes
            // 255. So "#f80" equals "#ff8800".
            v = d * 17;
        } else {
            int hi = Hex(digits[2 * i]), lo = Hex(digits[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v = hi * 16 + lo;
        }
        out[i] = static_cast<float>(v) / 255.0f;
    }
    return Color{out[0], out[1], out[2], out[3]};
}

void TextColorHelper::SetColor(std::string_view colorWithAlpha) {
    auto c = ParseHtmlString(colorWithAlpha);
    if (!c) {
        Log::Error("TextColorHelper on '", name(), "': '", colorWithAlpha, "' is not an HTML colour");
        return;
    }
    if (Text* t = textbox.get()) t->color = *c;
}

}  // namespace knot
