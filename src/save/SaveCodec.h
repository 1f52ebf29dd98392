#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "save/Result.h"
#include "save/SaveInfos.h"

// The save records as MS-NRBF streams, laid out as .NET's BinaryFormatter
// lays out the same classes, so the files stay readable by any reader of the
// format. Names written into the streams:
//   library 2        "KnotToday, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
//   records          "LevelSaveInfo", "OtherSaveInfo", "SkinSaveInfo", members as the fields of SaveInfos.h
//   the enum         "Skins", boxed: a class with the one Int32 member "value__"
//   lists            "System.Collections.Generic.List`1[[<element>, <library>]]" with the members
//                    _items (an array of the capacity), _size, _version
// Decoding finds classes and members by name, ignores members it does not
// know and slots of a list beyond its size, and does not check the library
// name, so a later version in that name still reads old saves. A list member
// that is the null object (SkinSaveInfo.SkinsBought) reads as an empty list,
// and bytes after the message are left unread: both are noted, not refused.
// Everything else must be as written: a missing member or one of another
// type, a value that is no Skins, a list whose size exceeds its items, is an
// error.
namespace knot {

inline constexpr const char* kSaveLibraryName =
    "KnotToday, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// What a successful decode accepted that a writer of ours never writes; the
// caller says so in the log.
struct DecodeNotes {
    size_t trailingBytes = 0;            // after the MessageEnd record, not read
    std::vector<std::string> nullLists;  // list members that were null, e.g. "SkinSaveInfo.SkinsBought"
};

// The root is a list of LevelSaveInfo, in the given order.
std::vector<uint8_t> EncodeLevels(const std::vector<LevelSaveInfo>& levels);
Result<std::vector<LevelSaveInfo>> DecodeLevels(std::span<const uint8_t> bytes, DecodeNotes* notes = nullptr);

std::vector<uint8_t> EncodeOther(const OtherSaveInfo& other);
Result<OtherSaveInfo> DecodeOther(std::span<const uint8_t> bytes, DecodeNotes* notes = nullptr);

std::vector<uint8_t> EncodeSkins(const SkinSaveInfo& skins);
Result<SkinSaveInfo> DecodeSkins(std::span<const uint8_t> bytes, DecodeNotes* notes = nullptr);

}  // namespace knot
