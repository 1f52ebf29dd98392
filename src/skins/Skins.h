#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace knot {

// The character skins. The values are stored in the skin save file, so they
// never change and new skins only ever go at the end.
enum class Skins : int32_t { Default = 0, WhiteCharacter = 1, BlackCharacter = 2, Deadpool = 3 };

inline constexpr int32_t kSkinCount = 4;

// The enumeration name, as analytics reports it ("WhiteCharacter").
constexpr const char* ToString(Skins skin) {
    switch (skin) {
        case Skins::Default:
            return "Default";
        case Skins::WhiteCharacter:
            return "WhiteCharacter";
        case Skins::BlackCharacter:
            return "BlackCharacter";
        case Skins::Deadpool:
            return "Deadpool";
    }
    return "Unknown";
}

// The skin with the enumeration name `name`, if there is one.
constexpr std::optional<Skins> SkinNamed(std::string_view name) {
    for (int32_t i = 0; i < kSkinCount; ++i)
        if (name == ToString(static_cast<Skins>(i))) return static_cast<Skins>(i);
    return std::nullopt;
}

}  // namespace knot

#include <array>

namespace knot {
template <class E>
struct EnumValues;
template <>
struct EnumValues<Skins> {
    static constexpr std::array values{Skins::Default, Skins::WhiteCharacter, Skins::BlackCharacter,
                                       Skins::Deadpool};
};
}  // namespace knot
