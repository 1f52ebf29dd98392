/*
 * Pins down how the three save records (levels, skins and the remaining settings) turn into NRBF
 * bytes and back. Round trips check that values survive, and byte comparisons with the .NET
 * fixtures check the layout, which a round trip alone would miss if encoder and decoder changed
 * together. Hand-built streams then cover equivalent layouts the decoders must accept. For
 * refusals, fixtures are patched or cut, DecodeError reduces each result to its message, and the
 * tests check the text of that message or the byte offset in it.
 */
#include "save/SaveCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "save/NrbfBytes.h"

namespace knot {
namespace {

using test::NrbfBytes;
using test::TestListName;

LevelSaveInfo Level(int32_t number, char16_t prefix = 0, bool tip = false, bool finished = false) {
    LevelSaveInfo level;
    level.Number = number;
    level.Prefix = prefix;
    level.AlreadBoughtTip = tip;
    level.Finished = finished;
    return level;
}

TEST(SaveCodec, LevelsRoundTrip) {
    std::vector<LevelSaveInfo> many;
    // Numbers 1 to 5 occur with and without the prefix, so these 103 + 5 = 108 levels show that
    // Prefix has to survive along with Number.
    for (int32_t i = 1; i <= 103; ++i)
        many.push_back(Level(i, 0, i % 3 == 0, i < 100));
    for (int32_t i = 1; i <= 5; ++i)
        many.push_back(Level(i, u'M', i == 2, true));
    LevelSaveInfo reserved = Level(7);
    reserved.Reserved1 = "kept";

    // Order is part of the value, so the lists are compared as they stand, unsorted. The character
    // cases need two UTF-8 bytes (U+00E9) and three (U+4E2D), and the numbers next to them reach
    // both ends of int32_t.
    const std::vector<std::vector<LevelSaveInfo>> cases = {
        {},
        {Level(1)},
        {Level(3), Level(1), Level(2)},  // the order of unlocking, not of number
        {Level(2, u'M', true, true)},
        {Level(1), Level(2), Level(3), Level(4), Level(5)},  // capacity 8 with three free slots
        {Level(-1, u'\u00e9'), Level(INT32_MAX, u'\u4e2d'), Level(INT32_MIN, u'\xd800')},
        {reserved},
        many,
    };
    for (const auto& levels : cases) {
        SCOPED_TRACE(levels.size());
        auto decoded = DecodeLevels(EncodeLevels(levels));
        ASSERT_TRUE(decoded) << decoded.error();
        std::vector<LevelSaveInfo> expected = levels;
        for (auto& level : expected) {
            if (level.Prefix == u'\xd800') level.Prefix = u'\xfffd';  // a lone surrogate is not UTF-8
        }
        EXPECT_EQ(decoded.value(), expected);
    }
}

TEST(SaveCodec, OtherRoundTrip) {
    const std::vector<OtherSaveInfo> cases = {
        {}, {true, 1234567, 0}, {false, -5, INT32_MAX}, {true, INT32_MIN, -1}};
    for (const auto& other : cases) {
        auto decoded = DecodeOther(EncodeOther(other));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded.value(), other);
    }
}

TEST(SaveCodec, SkinsRoundTrip) {
    using enum Skins;
    // The first two cases differ: {} is the default record, which owns Default, while {{},
    // Default} owns nothing. The last one lists Default twice, so the codec must keep duplicates
    // and order and not treat the list as a set. CurrentSkin need not be in the list.
    const std::vector<SkinSaveInfo> cases = {
        {},
        {{}, Default},
        {{Default, Deadpool, WhiteCharacter, BlackCharacter}, Deadpool},
        {{Default, WhiteCharacter}, WhiteCharacter},
        {{Default, BlackCharacter, Deadpool, WhiteCharacter, Default}, BlackCharacter},  // capacity 8
    };
    for (const auto& skins : cases) {
        auto decoded = DecodeSkins(EncodeSkins(skins));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded.value(), skins);
    }
}

TEST(SaveCodec, DefaultsAreTheFirstLaunchState) {
    OtherSaveInfo other;
    EXPECT_TRUE(other.ShowAds);
    EXPECT_EQ(other.Money, 0);
    EXPECT_EQ(other.TipCount, 1);
    SkinSaveInfo skins;
    EXPECT_EQ(skins.SkinsBought, std::vector<Skins>{Skins::Default});
    EXPECT_EQ(skins.CurrentSkin, Skins::Default);
}

// The encoders write byte for byte what .NET writes for the same graphs, and
// the decoders read that.
TEST(SaveCodec, MatchesTheDotNetLayout) {
    const std::vector<LevelSaveInfo> levels = {Level(1, 0, true, true), Level(2, u'M')};
    EXPECT_EQ(EncodeLevels(levels), test::DotNetLevelsFixture());
    auto decodedLevels = DecodeLevels(test::DotNetLevelsFixture());
    ASSERT_TRUE(decodedLevels) << decodedLevels.error();
    EXPECT_EQ(decodedLevels.value(), levels);

    // Deadpool occurs twice, as CurrentSkin and as a list item, each time boxed under its own
    // negative id. The list items reuse the enum layout that the CurrentSkin record introduced,
    // because that record comes first in the stream.
    const SkinSaveInfo skins{{Skins::Default, Skins::Deadpool}, Skins::Deadpool};
    EXPECT_EQ(EncodeSkins(skins), test::DotNetSkinsFixture());
    auto decodedSkins = DecodeSkins(test::DotNetSkinsFixture());
    ASSERT_TRUE(decodedSkins) << decodedSkins.error();
    EXPECT_EQ(decodedSkins.value(), skins);

    const OtherSaveInfo other{true, 250, 3};
    EXPECT_EQ(EncodeOther(other), test::DotNetOtherFixture());
    auto decodedOther = DecodeOther(test::DotNetOtherFixture());
    ASSERT_TRUE(decodedOther) << decodedOther.error();
    EXPECT_EQ(decodedOther.value(), other);
}

// Forms a reader meets in files of other writers: members in another order,
// unknown members, a newer library name, capacity far over the size, the
// enum list as plain Int32 values.
TEST(SaveCodec, ToleratesEquivalentForms) {
    NrbfBytes other;
    other.header().library(7, "KnotToday, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null");
    // Members are matched by name: TipCount 5 comes first, the unknown Note has to be read past
    // although it holds a string object, then come Money 700 and ShowAds 1. The class refers to
    // library 7, the id this stream declares.
    other.u8(5).i32(1).str("OtherSaveInfo").i32(4).str("TipCount").str("Note").str("Money").str("ShowAds");
    other.u8(0).u8(1).u8(0).u8(0).u8(8).u8(8).u8(1).i32(7);
    other.i32(5).u8(6).i32(2).str("hi").i32(700).u8(1).end();
    auto decodedOther = DecodeOther(other.data);
    ASSERT_TRUE(decodedOther) << decodedOther.error();
    EXPECT_EQ(decodedOther.value(), (OtherSaveInfo{true, 700, 5}));

    NrbfBytes levels;
    levels.header().library();
    levels.u8(4).i32(1).str(TestListName("LevelSaveInfo")).i32(3).str("_version").str("_size").str("_items");
    levels.u8(0).u8(0).u8(4).u8(8).u8(8).str("LevelSaveInfo[]").i32(2);
    levels.i32(99).i32(1).u8(9).i32(3);
    // Capacity 1000 with _size 1: one reference and a null run of 999 fill the array. The run
    // needs record 14 with its four-byte count, as one byte stops at 255.
    levels.u8(7).i32(3).u8(0).i32(1).i32(1000).u8(4).str("LevelSaveInfo").i32(2);
    levels.u8(9).i32(4).u8(14).i32(999);
    test::LevelClassHeader(levels, 4).i32(9).u8(0).u8(0).u8(1).u8(10).end();
    auto decodedLevels = DecodeLevels(levels.data);
    ASSERT_TRUE(decodedLevels) << decodedLevels.error();
    EXPECT_EQ(decodedLevels.value(), (std::vector<LevelSaveInfo>{Level(9, 0, false, true)}));

    NrbfBytes skins;
    skins.header().library();
    skins.u8(5).i32(1).str("SkinSaveInfo").i32(2).str("CurrentSkin").str("SkinsBought");
    skins.u8(4).u8(3).str("Skins").i32(2).str(TestListName("Skins")).i32(2);
    skins.u8(5).i32(-3).str("Skins").i32(1).str("value__").u8(0).u8(8).i32(2).i32(2);
    skins.u8(9).i32(4);
    skins.u8(4).i32(4).str(TestListName("Skins")).i32(3).str("_items").str("_size").str("_version");
    skins.u8(7).u8(0).u8(0).u8(8).u8(8).u8(8);
    skins.u8(9).i32(5).i32(2).i32(0);
    // Record 15 stores the items as bare Int32 values 1, 2 and 0. _size is 2, so only
    // WhiteCharacter (1) and BlackCharacter (2) count; reading the spare third slot would add a
    // Default.
    skins.u8(15).i32(5).i32(3).u8(8).i32(1).i32(2).i32(0).end();
    auto decodedSkins = DecodeSkins(skins.data);
    ASSERT_TRUE(decodedSkins) << decodedSkins.error();
    EXPECT_EQ(decodedSkins.value(),
              (SkinSaveInfo{{Skins::WhiteCharacter, Skins::BlackCharacter}, Skins::BlackCharacter}));
}

enum class Kind { Levels, Other, Skins };

// Runs the decoder for kind and returns its message, or an empty string if the bytes were
// accepted. The decoded value is dropped, so an empty result says nothing about whether it was
// right.
std::string DecodeError(Kind kind, const std::vector<uint8_t>& bytes) {
    switch (kind) {
        case Kind::Levels: {
            auto r = DecodeLevels(bytes);
            return r ? "" : r.error();
        }
        case Kind::Other: {
            auto r = DecodeOther(bytes);
            return r ? "" : r.error();
        }
        case Kind::Skins: {
            auto r = DecodeSkins(bytes);
            return r ? "" : r.error();
        }
    }
    return "";
}

// Puts hand-written records between a valid header with root id 1 plus the library, and a
// MessageEnd. Object 1 therefore has to come from body. The level cases use it as well, as nothing
// here belongs to one save record.
std::vector<uint8_t> OtherWith(const std::function<void(NrbfBytes&)>& body) {
    NrbfBytes b;
    b.header().library();
    body(b);
    return b.end().data;
}

// Overwrites bytes in place, so the length stays and later offsets hold. The range from at to at +
// with.size() must lie inside bytes.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::initializer_list<uint8_t> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Replaces the first occurrence of `from`, which must be there.
std::vector<uint8_t> Replaced(std::vector<uint8_t> bytes, std::vector<uint8_t> from,
                              std::vector<uint8_t> to) {
    // The replacement may have another length, as in the null level case, where seven bytes become
    // two. A missing pattern throws, because an unchanged fixture would test nothing.
    auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (it == bytes.end()) throw std::invalid_argument("pattern not in the fixture");
    it = bytes.erase(it, it + static_cast<std::ptrdiff_t>(from.size()));
    bytes.insert(it, to.begin(), to.end());
    return bytes;
}

// "at byte N: " for the first occurrence of `pattern` plus `skip`, which must be there.
std::string AtByteOf(const std::vector<uint8_t>& bytes, std::vector<uint8_t> pattern, size_t skip = 0) {
    // Computes expected offsets from the fixture, so they follow when its layout changes. skip
    // moves from the start of the pattern to the byte the message names: 4 for the 'M' in {2, 0,
    // 0, 0, 'M'}.
    auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (it == bytes.end()) throw std::invalid_argument("pattern not in the fixture");
    return "at byte " + std::to_string(static_cast<size_t>(it - bytes.begin()) + skip) + ": ";
}

std::vector<uint8_t> Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// Where the list record starts in the levels fixture: after the header and the library.
const size_t kListRecordAt = 17 + 1 + 4 + 1 + std::string_view(kSaveLibraryName).size();

// The fixtures used here share header and library, so kListRecordAt is the offset of the first
// class record in each: 17 header bytes (1 + 4 * 4), then record type, id, one length byte and the
// name. That single length byte holds for names under 128 bytes.
TEST(SaveCodec, RejectsDamagedInput) {
    const auto levels = test::DotNetLevelsFixture();
    const auto other = test::DotNetOtherFixture();
    const auto skins = test::DotNetSkinsFixture();
    // Writes an OtherSaveInfo header with chosen type bytes. One binary type per member comes
    // first, then an info byte for a primitive member, so a case can damage either table alone.
    auto otherClass = [](NrbfBytes& b, std::initializer_list<uint8_t> types,
                         std::initializer_list<uint8_t> infos) {
        b.u8(5).i32(1).str("OtherSaveInfo").i32(3).str("ShowAds").str("Money").str("TipCount");
        for (uint8_t t : types)
            b.u8(t);
        for (uint8_t i : infos)
            b.u8(i);
        b.i32(2);
    };
    struct Case {
        const char* name;
        Kind kind;
        std::vector<uint8_t> bytes;
        std::string error;  // a part of the message
    };
    // In the header, the record type is byte 0, the root id starts at 1 and the major version at 1
    // + 4 + 4 = 9, which is why those cases patch bytes 0, 1 and 9. The length bytes ff ff ff ff
    // 07 encode 2^31 - 1, the largest legal value, so that case fails for lack of data and not for
    // the number.
    const std::vector<Case> cases = {
        {"empty", Kind::Other, {}, "empty"},
        {"not a header", Kind::Other, Patched(other, 0, {5}), "serialization header"},
        {"version 2.0", Kind::Other, Patched(other, 9, {2}), "at byte 9: unsupported format version 2.0"},
        {"unknown record", Kind::Levels, Patched(levels, kListRecordAt, {0x63}), "record type 99"},
        {"method call", Kind::Levels, Patched(levels, kListRecordAt, {21}), "MethodCall"},
        {"no message end", Kind::Other, std::vector<uint8_t>(other.begin(), other.end() - 1), "MessageEnd"},
        {"huge string length", Kind::Other,
         OtherWith([](NrbfBytes& b) { b.u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x07); }),
         "ends inside a string"},
        {"string length over 5 bytes", Kind::Other,
         OtherWith([](NrbfBytes& b) { b.u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(1); }),
         "over 2^31"},
        {"huge member count", Kind::Other,
         OtherWith([](NrbfBytes& b) { b.u8(5).i32(1).str("OtherSaveInfo").i32(0x7fffffff); }),
         "member count"},
        {"huge array length", Kind::Levels,
         OtherWith([](NrbfBytes& b) { b.u8(16).i32(1).i32(0x7fffffff).u8(10); }), "memory limit"},
        {"huge primitive array", Kind::Levels,
         OtherWith([](NrbfBytes& b) { b.u8(15).i32(1).i32(100000).u8(8).i32(1); }), "does not fit"},
        {"huge null run", Kind::Levels,
         OtherWith([](NrbfBytes& b) { b.u8(16).i32(1).i32(4).u8(14).i32(0x7fffffff); }), "overruns"},
        {"huge rank", Kind::Levels, OtherWith([](NrbfBytes& b) { b.u8(7).i32(1).u8(2).i32(0x7fffffff); }),
         "rank"},
        {"huge rank product", Kind::Levels, OtherWith([](NrbfBytes& b) {
             // Three lengths of 2^31 - 1 multiply to nearly 2^93, past 64 bits, so the reader has
             // to bound the product before it can wrap.
             b.u8(7).i32(1).u8(2).i32(3).i32(0x7fffffff).i32(0x7fffffff).i32(0x7fffffff).u8(2);
         }),
         "memory limit"},
        {"null run outside an array", Kind::Other,
         OtherWith([](NrbfBytes& b) { b.u8(4).i32(1).str("X").i32(1).str("a").u8(2).u8(13).u8(1); }),
         "outside an array"},
        {"missing object", Kind::Levels, Replaced(levels, {9, 3, 0, 0, 0}, {9, 99, 0, 0, 0}),
         AtByteOf(levels, {9, 3, 0, 0, 0}) + "MemberReference to object 99, which is not in the stream"},
        {"missing root", Kind::Other, Patched(other, 1, {9}), "at byte 1: the root object 9"},
        {"duplicate object", Kind::Other, OtherWith([](NrbfBytes& b) {
             b.u8(6).i32(1).str("a");
             b.u8(6).i32(1).str("b");
         }),
         "appears twice"},
        {"unknown metadata", Kind::Levels, Replaced(levels, {1, 5, 0, 0, 0, 4}, {1, 5, 0, 0, 0, 77}),
         "not read before"},
        {"undeclared library", Kind::Other,
         OtherWith([](NrbfBytes& b) { b.u8(5).i32(1).str("OtherSaveInfo").i32(0).i32(5); }), "library 5"},
        {"bad binary type", Kind::Other, OtherWith([&](NrbfBytes& b) {
             otherClass(b, {0, 9, 0}, {1, 8});
         }),
         "binary type 9"},
        {"bad primitive type", Kind::Other, OtherWith([&](NrbfBytes& b) {
             otherClass(b, {0, 0, 0}, {1, 4, 8});
         }),
         "primitive type 4"},
        {"Money is an Int64", Kind::Other, OtherWith([&](NrbfBytes& b) {
             // The stream itself is well formed: type 9 is Int64, and the two halves 5 and 0 give
             // the value 5. The refusal concerns the member's type, and it names the offset of the
             // class record.
             otherClass(b, {0, 0, 0}, {1, 9, 8});
             b.u8(1).i32(5).i32(0).i32(1);
         }),
         "at byte " + std::to_string(kListRecordAt) + ": OtherSaveInfo.Money is an Int64"},
        {"Money is missing", Kind::Other, OtherWith([](NrbfBytes& b) {
             b.u8(5)
                 .i32(1)
                 .str("OtherSaveInfo")
                 .i32(2)
                 .str("ShowAds")
                 .str("TipCount")
                 .u8(0)
                 .u8(0)
                 .u8(1)
                 .u8(8);
             b.i32(2).u8(1).i32(1);
         }),
         "no member Money"},
        {"root of another class", Kind::Other, levels, "not an OtherSaveInfo"},
        {"root is a string", Kind::Levels, OtherWith([](NrbfBytes& b) { b.u8(6).i32(1).str("x"); }),
         "the root is a string, not a list of LevelSaveInfo"},
        {"list of another element", Kind::Levels,
         Replaced(levels, Text("List`1[[LevelSaveInfo,"), Text("List`1[[LevelSaveInfX,")),
         "not a list of LevelSaveInfo"},
        {"size over capacity", Kind::Levels, Replaced(levels, {9, 3, 0, 0, 0, 2}, {9, 3, 0, 0, 0, 5}),
         "size 5 but 4 items"},
        {"negative size", Kind::Levels,
         Replaced(levels, {9, 3, 0, 0, 0, 2, 0, 0, 0}, {9, 3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), "size -1"},
        {"null level", Kind::Levels, Replaced(levels, {9, 5, 0, 0, 0, 13, 2}, {13, 3}),
         AtByteOf(levels, {7, 3, 0, 0, 0}) + "level 1 of the list is null"},
        {"no such skin", Kind::Skins, Replaced(skins, {0, 8, 2, 0, 0, 0, 3}, {0, 8, 2, 0, 0, 0, 7}),
         AtByteOf(skins, {5, 0xfc, 0xff, 0xff, 0xff}) +
             "SkinSaveInfo.CurrentSkin is 7, which is no Skins value"},
        {"bad UTF-8 char", Kind::Levels, Replaced(levels, {2, 0, 0, 0, 'M'}, {2, 0, 0, 0, 0xc3}),
         AtByteOf(levels, {2, 0, 0, 0, 'M'}, 4) + "a Char is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = DecodeError(c.kind, c.bytes);
        // A wrongly accepted stream fails here too, since its empty message contains no expected
        // text.
        EXPECT_NE(error.find(c.error), std::string::npos) << "error: \"" << error << "\"";
    }
}

// Two things a valid file may hold that our writer never writes: a list
// member that is the null object, and bytes after the MessageEnd record (a
// file appended to, or rewritten shorter without being truncated). Both read
// and are noted for the log instead of costing the player the record.
TEST(SaveCodec, ReadsANullListAsEmptyAndStopsAtTheMessageEnd) {
    DecodeNotes notes;
    auto nullList = DecodeSkins(test::NullSkinsBoughtFixture(), &notes);
    ASSERT_TRUE(nullList) << nullList.error();
    // A null list becomes an empty one, not the default list that owns Default.
    EXPECT_EQ(nullList.value(), (SkinSaveInfo{{}, Skins::Deadpool}));
    EXPECT_EQ(notes.nullLists, std::vector<std::string>{"SkinSaveInfo.SkinsBought"});
    EXPECT_EQ(notes.trailingBytes, 0u);

    // Both tails look like more records: junk starts with the header's record type and holds a
    // MessageEnd type, and secondCopy is a whole valid stream. A decoder that read on would trip
    // over either.
    const std::vector<uint8_t> junk = {0, 11, 'x'};
    const std::vector<uint8_t> secondCopy = EncodeOther({true, 1, 1});
    for (const std::vector<uint8_t>& tail : {junk, secondCopy}) {
        SCOPED_TRACE(tail.size());
        auto withTail = [&](std::vector<uint8_t> bytes) {
            bytes.insert(bytes.end(), tail.begin(), tail.end());
            return bytes;
        };
        // Reset once per tail, then shared by three decodes. trailingBytes has to equal this
        // tail's size after each, so a decoder must set it and not add to it.
        notes = {};
        auto levels = DecodeLevels(withTail(test::DotNetLevelsFixture()), &notes);
        ASSERT_TRUE(levels) << levels.error();
        EXPECT_EQ(levels.value(), DecodeLevels(test::DotNetLevelsFixture()).value());
        EXPECT_EQ(notes.trailingBytes, tail.size());
        auto other = DecodeOther(withTail(EncodeOther({true, 750, 3})), &notes);
        ASSERT_TRUE(other) << other.error();
        EXPECT_EQ(other.value(), (OtherSaveInfo{true, 750, 3}));
        EXPECT_EQ(notes.trailingBytes, tail.size());
        auto skins = DecodeSkins(withTail(test::NullSkinsBoughtFixture()), &notes);
        ASSERT_TRUE(skins) << skins.error();
        EXPECT_EQ(skins.value().CurrentSkin, Skins::Deadpool);
        EXPECT_EQ(notes.trailingBytes, tail.size());
        EXPECT_EQ(notes.nullLists.size(), 1u);
    }
}

// "at byte N: ..." with N inside the stream.
::testing::AssertionResult NamesAnOffset(const std::string& error, size_t streamSize) {
    size_t at = 0;
    if (std::sscanf(error.c_str(), "at byte %zu: ", &at) != 1) {
        return ::testing::AssertionFailure() << "no offset in \"" << error << "\"";
    }
    // An offset equal to the size is allowed, because a read that runs out of data fails just past
    // the last byte. For an empty stream that is 0.
    if (at > streamSize)
        return ::testing::AssertionFailure() << "offset past the stream in \"" << error << "\"";
    return ::testing::AssertionSuccess();
}

// Every prefix of a valid stream is refused, no single damaged byte makes a
// decoder read out of bounds (the sanitizer build watches that), and every
// refusal says where the damage is.
TEST(SaveCodec, SurvivesTruncationAndFlippedBytes) {
    const std::vector<std::pair<Kind, std::vector<uint8_t>>> streams = {
        {Kind::Levels, test::DotNetLevelsFixture()},
        {Kind::Skins, test::DotNetSkinsFixture()},
        {Kind::Other, test::DotNetOtherFixture()},
        {Kind::Levels, EncodeLevels({Level(1), Level(2), Level(3), Level(4), Level(5)})},
    };
    for (const auto& [kind, bytes] : streams) {
        // Stops short of the full length, which is valid. MessageEnd is the last byte, so even the
        // longest prefix lacks it.
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            std::string error = DecodeError(kind, prefix);
            EXPECT_FALSE(error.empty()) << "prefix of " << length << " bytes was accepted";
            EXPECT_TRUE(error.empty() || NamesAnOffset(error, length));
        }
        for (size_t at = 0; at < bytes.size(); ++at) {
            // The values sit at borders of the format: 0x7f is the longest one-byte string length,
            // while 0x80 sets the continuation bit there and the sign bit in the top byte of an
            // Int32.
            for (uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
                std::vector<uint8_t> damaged = bytes;
                damaged[at] = value;
                // Acceptance is fine here: the new byte may equal the old one or change a plain
                // value, such as a level number, so only the form of an error is checked.
                std::string error = DecodeError(kind, damaged);
                EXPECT_TRUE(error.empty() || NamesAnOffset(error, damaged.size())) << "byte " << at;
            }
        }
    }
}

}  // namespace
}  // namespace knot
