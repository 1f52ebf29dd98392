#include <gtest/gtest.h>

#include <filesystem>

#include "BuildInfo.h"
#include "save/SaveCodec.h"
#include "save/SaveFile.h"

// Save files written by .NET's BinaryFormatter (tests/save/fixtures, made by
// make_fixtures.cs there). They must load, and where the list capacity is the
// one a list grown by Add has, the encoders must write the same bytes.
namespace knot {
namespace {

std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(build::kSourceDir) / "tests/save/fixtures" / name;
}

std::vector<uint8_t> Bytes(const char* name) {
    auto bytes = ReadSaveFile(Fixture(name));
    if (!bytes) {
        ADD_FAILURE() << bytes.error();
    }
    return bytes ? bytes.value() : std::vector<uint8_t>{};
}

LevelSaveInfo Level(int32_t number, char16_t prefix, bool tip, bool finished,
                    std::optional<std::string> reserved = std::nullopt) {
    return {number, prefix, tip, finished, std::move(reserved)};
}

TEST(DotNetFixture, LevelListsDecodeAndMatchTheEncoder) {
    struct Case {
        const char* file;
        std::vector<LevelSaveInfo> levels;
        bool sameBytes;  // false where .NET's capacity is not the one Add gives
    };
    const std::vector<Case> cases = {
        // Capacity 4: one trailing ObjectNull; 'é' is two UTF-8 bytes.
        {"levels_null1.dat",
         {Level(1, 0, true, true), Level(2, u'M', false, true), Level(3, u'\u00e9', false, false)},
         true},
        // Capacity 8: a run of three nulls as ObjectNullMultiple256.
        {"levels_null3.dat",
         {Level(1, 0, false, true), Level(2, 0, true, true), Level(3, 0, false, true),
          Level(4, 0, true, true), Level(5, 0, false, false)},
         true},
        // Capacity 300: 298 nulls as ObjectNullMultiple; a three-byte char; one
        // string object reached from two records (the second a MemberReference).
        {"levels_null298.dat",
         {Level(7, u'\u4e2d', true, false, "note"), Level(2, u'M', false, false, "note")},
         false},
        {"levels_empty.dat", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = Bytes(c.file);
        auto decoded = DecodeLevels(bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded.value(), c.levels);
        if (c.sameBytes) {
            EXPECT_EQ(EncodeLevels(c.levels), bytes);
        }
    }
}

TEST(DotNetFixture, OtherDecodesAndMatchesTheEncoder) {
    std::vector<uint8_t> bytes = Bytes("other.dat");
    auto decoded = DecodeOther(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    const OtherSaveInfo expected{true, 1234, 3};
    EXPECT_EQ(decoded.value(), expected);
    EXPECT_EQ(EncodeOther(expected), bytes);
}

TEST(DotNetFixture, SkinsDecodeAndMatchTheEncoder) {
    using enum Skins;
    struct Case {
        const char* file;
        SkinSaveInfo skins;
    };
    const std::vector<Case> cases = {
        // Boxed enum values, the first inline and the rest through ClassWithId.
        {"skins_default.dat", {{Default}, Default}},
        {"skins.dat", {{Default, Deadpool, WhiteCharacter, BlackCharacter, Deadpool}, WhiteCharacter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = Bytes(c.file);
        auto decoded = DecodeSkins(bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded.value(), c.skins);
        EXPECT_EQ(EncodeSkins(c.skins), bytes);
    }
}

}  // namespace
}  // namespace knot
