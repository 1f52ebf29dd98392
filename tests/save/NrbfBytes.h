#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveCodec.h"

namespace knot::test {

// Assembles MS-NRBF streams byte by byte, so fixtures read like the record layouts.
struct NrbfBytes {
    std::vector<uint8_t> data;

    NrbfBytes& u8(int value) {
        data.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    NrbfBytes& i32(int64_t value) {
        auto raw = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(raw >> (8 * i)));
        return *this;
    }
    // LengthPrefixedString.
    NrbfBytes& str(std::string_view text) {
        auto length = static_cast<uint32_t>(text.size());
        do {
            uint8_t b = length & 0x7F;
            length >>= 7;
            data.push_back(length ? static_cast<uint8_t>(b | 0x80) : b);
        } while (length);
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    NrbfBytes& header(int32_t rootId = 1) { return u8(0).i32(rootId).i32(-1).i32(1).i32(0); }
    NrbfBytes& library(int32_t id = 2, std::string_view name = kSaveLibraryName) {
        return u8(12).i32(id).str(name);
    }
    NrbfBytes& end() { return u8(11); }
};

inline std::string TestListName(std::string_view element) {
    return "System.Collections.Generic.List`1[[" + std::string(element) + ", " + kSaveLibraryName + "]]";
}

// The LevelSaveInfo class record header up to its values (ClassWithMembersAndTypes).
inline NrbfBytes& LevelClassHeader(NrbfBytes& b, int32_t id) {
    b.u8(5).i32(id).str("LevelSaveInfo").i32(5);
    b.str("Number").str("Prefix").str("AlreadBoughtTip").str("Finished").str("Reserved1");
    b.u8(0).u8(0).u8(0).u8(0).u8(1);  // four primitives and a string
    b.u8(8).u8(3).u8(1).u8(1);        // Int32, Char, Boolean, Boolean
    return b.i32(2);
}

// A list of LevelSaveInfo as .NET writes it: the list, its items array behind a
// forward MemberReference, the first record in full and the second through
// ClassWithId, the two free slots as one null run.
inline std::vector<uint8_t> DotNetLevelsFixture() {
    NrbfBytes b;
    b.header().library();
    b.u8(4).i32(1).str(TestListName("LevelSaveInfo")).i32(3).str("_items").str("_size").str("_version");
    b.u8(4).u8(0).u8(0).str("LevelSaveInfo[]").i32(2).u8(8).u8(8);
    b.u8(9).i32(3).i32(2).i32(2);
    b.u8(7).i32(3).u8(0).i32(1).i32(4).u8(4).str("LevelSaveInfo").i32(2);
    b.u8(9).i32(4).u8(9).i32(5).u8(13).u8(2);
    LevelClassHeader(b, 4).i32(1).u8(0).u8(1).u8(1).u8(10);   // level 1, main series, tip bought, finished
    b.u8(1).i32(5).i32(4).i32(2).u8('M').u8(0).u8(0).u8(10);  // mission level 2
    return b.end().data;
}

// A SkinSaveInfo as .NET writes it: the list behind a MemberReference, the
// current skin boxed inline, the boxed items through ClassWithId.
inline std::vector<uint8_t> DotNetSkinsFixture() {
    NrbfBytes b;
    b.header().library();
    b.u8(5).i32(1).str("SkinSaveInfo").i32(2).str("SkinsBought").str("CurrentSkin");
    b.u8(3).u8(4).str(TestListName("Skins")).str("Skins").i32(2).i32(2);
    b.u8(9).i32(3);
    b.u8(5).i32(-4).str("Skins").i32(1).str("value__").u8(0).u8(8).i32(2).i32(3);  // Deadpool
    b.u8(4).i32(3).str(TestListName("Skins")).i32(3).str("_items").str("_size").str("_version");
    b.u8(4).u8(0).u8(0).str("Skins[]").i32(2).u8(8).u8(8);
    b.u8(9).i32(5).i32(2).i32(2);
    b.u8(7).i32(5).u8(0).i32(1).i32(4).u8(4).str("Skins").i32(2);
    b.u8(1).i32(-6).i32(-4).i32(0);
    b.u8(1).i32(-7).i32(-4).i32(3);
    b.u8(1).i32(-8).i32(-4).i32(0);
    b.u8(1).i32(-9).i32(-4).i32(0);
    return b.end().data;
}

// A SkinSaveInfo whose SkinsBought is the null object, as .NET writes one
// whose list was never assigned: ObjectNull for the member, then the current
// skin (Deadpool) boxed inline.
inline std::vector<uint8_t> NullSkinsBoughtFixture() {
    NrbfBytes b;
    b.header().library();
    b.u8(5).i32(1).str("SkinSaveInfo").i32(2).str("SkinsBought").str("CurrentSkin");
    b.u8(3).u8(4).str(TestListName("Skins")).str("Skins").i32(2).i32(2);
    b.u8(10);
    b.u8(5).i32(-3).str("Skins").i32(1).str("value__").u8(0).u8(8).i32(2).i32(3);
    return b.end().data;
}

inline std::vector<uint8_t> DotNetOtherFixture() {
    NrbfBytes b;
    b.header().library();
    b.u8(5).i32(1).str("OtherSaveInfo").i32(3).str("ShowAds").str("Money").str("TipCount");
    b.u8(0).u8(0).u8(0).u8(1).u8(8).u8(8).i32(2);
    b.u8(1).i32(250).i32(3);
    return b.end().data;
}

}  // namespace knot::test
