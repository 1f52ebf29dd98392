#pragma once
#include <optional>
#include <string_view>

namespace knot::tools {

// A whole number from 1 to `max` written in plain digits, as the tools' counts
// (--jobs, --timeout, --seed) take them; none for anything else.
inline std::optional<int> ParseCount(std::string_view text, int max) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

}  // namespace knot::tools
