// knot-save: looks into the game's save files.
//   knot-save dump FILE   prints the record FILE holds as JSON
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "save/Nrbf.h"
#include "save/NrbfReader.h"
#include "save/SaveCodec.h"
#include "save/SaveFile.h"

namespace {

using nlohmann::ordered_json;

// Prints one save file as JSON, choosing the record type from the file's content and not from its
// name. Dump reads the bytes, parses them into an object graph just to learn the class of the
// root, and then hands the same bytes to the matching decoder. The decoder also fills a
// DecodeNotes, which tells the JSON builders which lists were null and Warn how many bytes were
// left over. JSON goes to stdout and messages go to stderr, so the output can be piped.
constexpr const char* kUsage =
    "usage: knot-save dump FILE\n"
    "\n"
    "Prints the save record in FILE as JSON on stdout: a levels list (RopeLevels.dat),\n"
    "the coins and tips (RopeOther.dat) or the skins (Skins.dat), found from the file's\n"
    "content. A file that does not decode gives the reason on stderr and exit status 1;\n"
    "bytes after the saved record are reported on stderr and the record is printed.\n"
    "\n"
    "  -h, --help   print this help\n";

// There is no default label, so a compiler can warn when an enumerator has no case; a value
// outside the enumeration reaches the "?" below.
const char* SkinName(knot::Skins skin) {
    switch (skin) {
        case knot::Skins::Default:
            return "Default";
        case knot::Skins::WhiteCharacter:
            return "WhiteCharacter";
        case knot::Skins::BlackCharacter:
            return "BlackCharacter";
        case knot::Skins::Deadpool:
            return "Deadpool";
    }
    return "?";
}

// A UTF-16 code unit as UTF-8; the decoder never yields a lone surrogate.
std::string CharText(char16_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes for 0x80 to 0x7FF, the upper five bits first: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes for the rest of the 16-bit range, split into 4, 6 and 6 bits: U+20AC becomes
        // E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

ordered_json LevelsJson(const std::vector<knot::LevelSaveInfo>& levels) {
    ordered_json list = ordered_json::array();
    for (const knot::LevelSaveInfo& level : levels) {
        // A braced list of name and value pairs becomes a JSON object, and ordered_json keeps the
        // pairs in this order. Reserved1 is optional and prints as null when it is absent.
        list.push_back({
            {"Number", level.Number},
            {"Prefix", CharText(level.Prefix)},
            {"AlreadBoughtTip", level.AlreadBoughtTip},
            {"Finished", level.Finished},
            {"Reserved1", level.Reserved1 ? ordered_json(*level.Reserved1) : ordered_json(nullptr)},
        });
    }
    return list;
}

// A list the file holds as the null object prints as null, not as the empty
// list the game reads it as, so the dump shows what is in the file.
bool WasNull(const knot::DecodeNotes& notes, std::string_view list) {
    // The names are compared as exact text, so the caller must spell a list just as the decoder
    // notes it.
    return std::find(notes.nullLists.begin(), notes.nullLists.end(), list) != notes.nullLists.end();
}

ordered_json SkinsJson(const knot::SkinSaveInfo& skins, const knot::DecodeNotes& notes) {
    ordered_json bought = ordered_json::array();
    for (knot::Skins skin : skins.SkinsBought)
        bought.push_back(SkinName(skin));
    // The decoded vector cannot show whether the file held null or an empty list; only the notes
    // can, so null replaces the array here.
    if (WasNull(notes, "SkinSaveInfo.SkinsBought")) bought = nullptr;
    return {{"SkinsBought", bought}, {"CurrentSkin", SkinName(skins.CurrentSkin)}};
}

enum class Kind { Levels, Other, Skins, Unknown };

// Which record the stream holds, from the class of its root.
Kind KindOf(const knot::nrbf::Graph& graph) {
    // The lookup gives null when the root id does not belong to a class object, and that counts as
    // Unknown.
    const knot::nrbf::ClassObject* root = graph.FindClass(graph.rootId);
    if (!root) return Kind::Unknown;
    // Only the beginning is compared, because a .NET generic type name goes on with assembly
    // details after the comma. The comma itself keeps a longer class name with the same start from
    // matching.
    if (root->name.starts_with("System.Collections.Generic.List`1[[LevelSaveInfo,")) return Kind::Levels;
    if (root->name == "OtherSaveInfo") return Kind::Other;
    if (root->name == "SkinSaveInfo") return Kind::Skins;
    return Kind::Unknown;
}

// On failure it prints the reason and leaves out untouched, so the caller has only to return 1.
template <class T>
bool Decoded(const knot::Result<T>& result, const std::string& file, T& out) {
    if (!result) {
        std::cerr << "knot-save: " << file << ": " << result.error() << "\n";
        return false;
    }
    out = result.value();
    return true;
}

// What the game would warn about when it reads the file; the dump goes on.
void Warn(const knot::DecodeNotes& notes, const std::string& file) {
    if (notes.trailingBytes > 0) {
        std::cerr << "knot-save: " << file << ": warning: " << notes.trailingBytes
                  << " bytes after the end of the saved record are ignored\n";
    }
}

// Returns 0 once the record is printed and 1 when the file cannot be read, parsed, recognised or
// decoded. Nothing reaches stdout in the failing cases.
int Dump(const std::string& file) {
    auto bytes = knot::ReadSaveFile(file);
    if (!bytes) {
        std::cerr << "knot-save: " << bytes.error() << "\n";
        return 1;
    }
    auto graph = knot::nrbf::Read(bytes.value());
    if (!graph) {
        std::cerr << "knot-save: " << file << ": " << graph.error() << "\n";
        return 1;
    }
    ordered_json out;
    // Must outlive the switch: the decoder fills it inside a case, and Warn reads it afterwards.
    knot::DecodeNotes notes;
    switch (KindOf(graph.value())) {
        case Kind::Levels: {
            std::vector<knot::LevelSaveInfo> levels;
            if (!Decoded(knot::DecodeLevels(bytes.value(), &notes), file, levels)) return 1;
            out = {{"record", "levels"}, {"value", LevelsJson(levels)}};
            break;
        }
        case Kind::Other: {
            knot::OtherSaveInfo other;
            if (!Decoded(knot::DecodeOther(bytes.value(), &notes), file, other)) return 1;
            out = {{"record", "other"},
                   {"value",
                    {{"ShowAds", other.ShowAds}, {"Money", other.Money}, {"TipCount", other.TipCount}}}};
            break;
        }
        case Kind::Skins: {
            knot::SkinSaveInfo skins;
            if (!Decoded(knot::DecodeSkins(bytes.value(), &notes), file, skins)) return 1;
            out = {{"record", "skins"}, {"value", SkinsJson(skins, notes)}};
            break;
        }
        case Kind::Unknown: {
            // root may be null here, since KindOf returns Unknown both for a missing class object
            // and for a class it does not know; the message tells the two apart.
            const auto* root = graph.value().FindClass(graph.value().rootId);
            std::cerr << "knot-save: " << file << ": the root is "
                      << (root ? "a " + root->name : std::string("not a class object"))
                      << ", not a levels list, an OtherSaveInfo or a SkinSaveInfo\n";
            return 1;
        }
    }
    // Reached only after a successful decode, because the failing cases return inside the switch.
    Warn(notes, file);
    // Strings in a save are bytes as written; a damaged one may not be UTF-8.
    std::cout << out.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for in every position before anything else, so "dump --help" prints the usage
    // and does not open a file of that name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::cout << kUsage;
            return 0;
        }
    }
    // Exactly one file is accepted; a missing or an extra argument falls through to the usage on
    // stderr and status 2.
    if (argc == 3 && std::string_view(argv[1]) == "dump") return Dump(argv[2]);
    std::cerr << kUsage;
    return 2;
}
