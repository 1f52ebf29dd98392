/*
 * Turns the save records into .NET object graphs and back, leaving the bytes to nrbf::Write and
 * nrbf::Read. Each Encode function builds a Graph in memory, hands out the object ids itself and
 * passes the graph to WriteOrThrow. Each Decode function gives Decode a lambda that walks the
 * parsed graph from its root through helpers such as RequireClass, ListItems and Primitive. Those
 * helpers throw DecodeError on a mismatch, and Decode turns it into a failed Result. They also
 * pass along the offset of the enclosing record, so an error about a value without a record of its
 * own can still give a position.
 */
#include "save/SaveCodec.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "save/Nrbf.h"
#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"

namespace knot {

namespace {

using nrbf::ClassObject;
using nrbf::Graph;
using nrbf::Member;
using nrbf::MemberType;
using nrbf::ObjectRef;
using nrbf::PrimitiveType;
using nrbf::Value;

// Ids as .NET hands them out: the root first, then the library, then objects
// in the order they are met. Boxed values get negative ids.
constexpr int32_t kRootId = 1;
// Libraries and objects are numbered in one sequence here, so the object ids handed out below go
// on from 3.
constexpr int32_t kLibraryId = 2;

// Shared by ListName for writing and ListItems for matching, so that both agree on the spelling.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";

// For "Skins" this gives the prefix, then "Skins, ", the library name and the two closing
// brackets.
std::string ListName(std::string_view element) {
    return std::string(kListPrefix) + std::string(element) + ", " + kSaveLibraryName + "]]";
}

// The capacity a list grown by Add has for `size` elements.
size_t Capacity(size_t size) {
    // An empty list gets an items array of length 0, not 4.
    if (size == 0) return 0;
    size_t capacity = 4;
    // Doubling from 4: a size of 4 stays at 4, 5 gives 8 and 9 gives 16.
    while (capacity < size)
        capacity *= 2;
    return capacity;
}

Graph NewGraph() {
    Graph graph;
    graph.rootId = kRootId;
    graph.libraries[kLibraryId] = kSaveLibraryName;
    return graph;
}

Member Int32Member(std::string name, int32_t value) {
    return {std::move(name), MemberType::OfPrimitive(PrimitiveType::Int32), value};
}
Member BoolMember(std::string name, bool value) {
    return {std::move(name), MemberType::OfPrimitive(PrimitiveType::Boolean), value};
}

// Builds only the list object. The caller must also store an array of Capacity(size) items under
// `itemsId`, or _items refers to a missing object and the write fails. libraryId is left at its
// default because the list is a system class; only its element belongs to the save library.
ClassObject List(std::string_view element, int32_t itemsId, size_t size) {
    ClassObject list;
    list.name = ListName(element);
    list.members = {
        {"_items", MemberType::OfClass(std::string(element) + "[]", kLibraryId), ObjectRef{itemsId}},
        Int32Member("_size", static_cast<int32_t>(size)),
        Int32Member("_version", static_cast<int32_t>(size)),  // as if each element was added once
    };
    return list;
}

// An enum as an object of its own. inlineValue makes the writer put it at its first use instead of
// behind a reference, so the callers create one box for each place that holds a skin.
ClassObject BoxedSkin(Skins skin) {
    ClassObject boxed;
    boxed.name = "Skins";
    boxed.libraryId = kLibraryId;
    boxed.members = {Int32Member("value__", static_cast<int32_t>(skin))};
    boxed.inlineValue = true;
    return boxed;
}

// A failure here is a programming error and not bad input, so it is thrown as logic_error. That is
// why the Encode functions return plain bytes and not a Result.
std::vector<uint8_t> WriteOrThrow(const Graph& graph) {
    auto bytes = nrbf::Write(graph);
    // The graphs built here are consistent by construction.
    if (!bytes) throw std::logic_error("save encoding: " + bytes.error());
    // The rvalue overload of value() lets the buffer be moved out instead of copied.
    return std::move(bytes).value();
}

// Carries a message from any depth of the walk up to Decode, the one place that catches it.
// Helpers that can throw it must therefore run inside Decode.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Stands for "no known offset". Zero would not do, as it is a real position in a stream.
constexpr size_t kNowhere = SIZE_MAX;

// Every failure names the byte offset of the record it is about.
[[noreturn]] void Fail(size_t at, const std::string& what) {
    throw DecodeError(at == kNowhere ? what : "at byte " + std::to_string(at) + ": " + what);
}

// Where the record of an object begins; kNowhere for a graph built in memory.
size_t OffsetOf(const Graph& graph, int32_t id) {
    auto it = graph.offsets.find(id);
    return it == graph.offsets.end() ? kNowhere : it->second;
}

// "a Boolean", "an Int32".
std::string A(std::string_view name) {
    bool vowel = !name.empty() && std::string_view("AEIOU").find(name[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(name);
}

// Words for the "is X, not Y" messages. Null and references are answered first, so that only
// primitives reach the last line, which dereferences their type without a test. An id without an
// object is described and not failed on, since an error is already being reported.
std::string Describe(const Graph& graph, const Value& value) {
    if (std::holds_alternative<nrbf::Null>(value)) return "null";
    if (const auto* ref = std::get_if<ObjectRef>(&value)) {
        if (const ClassObject* object = graph.FindClass(ref->id)) return A(object->name);
        if (graph.FindString(ref->id)) return "a string";
        if (graph.FindArray(ref->id)) return "an array";
        return "a missing object";
    }
    return A(nrbf::PrimitiveTypeName(*nrbf::PrimitiveTypeOf(value)));
}

// A class object with the offset of its record.
struct Record {
    // Both references point into the decoded graph, so a Record must not outlive it.
    const Graph& graph;
    const ClassObject& object;
    size_t at;
};

// The offset of the object `value` refers to, or else that of the record holding `value`.
size_t WhereIs(const Graph& graph, const Value& value, size_t holderAt) {
    // A boxed skin has a record and so an offset of its own; a plain int32 in an array has none
    // and takes `holderAt`.
    const auto* ref = std::get_if<ObjectRef>(&value);
    size_t at = ref ? OffsetOf(graph, ref->id) : kNowhere;
    return at == kNowhere ? holderAt : at;
}

// Checks that `value` refers to a class object named exactly `name`. The null test on `object`
// covers null, primitives, strings, arrays and missing objects at once. `where` is the subject of
// the message, as in "level 3 of the list is null, not a LevelSaveInfo".
Record RequireClass(const Graph& graph, const Value& value, std::string_view name, const std::string& where,
                    size_t holderAt) {
    const auto* ref = std::get_if<ObjectRef>(&value);
    const ClassObject* object = ref ? graph.FindClass(ref->id) : nullptr;
    size_t at = WhereIs(graph, value, holderAt);
    if (!object) Fail(at, where + " is " + Describe(graph, value) + ", not " + A(name));
    if (object->name != name) Fail(at, where + " is " + A(object->name) + ", not " + A(name));
    return {graph, *object, at};
}

// Looks up by name, so the member order in the file does not matter. The result refers into the
// graph.
const Value& RequireMember(const Record& record, std::string_view name) {
    const Member* member = record.object.Find(name);
    if (!member) Fail(record.at, record.object.name + " has no member " + std::string(name));
    return member->value;
}

// T and `type` must name the same type: T selects the variant alternative, while `type` only words
// the error. Nothing is converted, so a number stored as another integer type is refused even if
// it would fit.
template <class T>
T Primitive(const Record& record, std::string_view name, PrimitiveType type) {
    const Value& value = RequireMember(record, name);
    const T* typed = std::get_if<T>(&value);
    if (!typed) {
        Fail(record.at, record.object.name + "." + std::string(name) + " is " +
                            Describe(record.graph, value) + ", not " + A(nrbf::PrimitiveTypeName(type)));
    }
    return *typed;
}

// Takes a skin in either form, plain or boxed. The range check must come before the cast, which
// would accept any number; valid values run from 0 to kSkinCount - 1.
Skins SkinValue(const Graph& graph, const Value& value, const std::string& where, size_t holderAt) {
    int32_t raw = 0;
    if (const auto* plain = std::get_if<int32_t>(&value)) {
        raw = *plain;  // an Int32 array holds enum values unboxed
    } else {
        raw = Primitive<int32_t>(RequireClass(graph, value, "Skins", where, holderAt), "value__",
                                 PrimitiveType::Int32);
    }
    if (raw < 0 || raw >= kSkinCount) {
        Fail(WhereIs(graph, value, holderAt),
             where + " is " + std::to_string(raw) + ", which is no Skins value");
    }
    return static_cast<Skins>(raw);
}

// The used slots of a generic list of `element`, with the offset of the items array.
struct ListSlots {
    // A view of the array inside the graph, not a copy, so it is valid only as long as the graph.
    std::span<const Value> items;
    size_t at;
};

// A null list is valid for the format (.NET writes a list member nobody
// assigned that way) and holds nothing; it is noted under `where`.
ListSlots ListItems(const Graph& graph, const Value& value, std::string_view element,
                    const std::string& where, size_t holderAt, DecodeNotes& notes) {
    if (std::holds_alternative<nrbf::Null>(value)) {
        notes.nullLists.push_back(where);
        return {{}, holderAt};
    }
    const auto* ref = std::get_if<ObjectRef>(&value);
    const ClassObject* object = ref ? graph.FindClass(ref->id) : nullptr;
    size_t at = WhereIs(graph, value, holderAt);
    // The comma closes the element name, so a type whose name merely begins with `element` does
    // not match. What follows it, the library name, is not compared.
    std::string prefix = std::string(kListPrefix) + std::string(element) + ",";
    if (!object || !object->name.starts_with(prefix)) {
        Fail(at, where + " is " + Describe(graph, value) + ", not a list of " + std::string(element));
    }
    Record list{graph, *object, at};
    int32_t size = Primitive<int32_t>(list, "_size", PrimitiveType::Int32);
    const Value& itemsValue = RequireMember(list, "_items");
    const auto* itemsRef = std::get_if<ObjectRef>(&itemsValue);
    const nrbf::ArrayObject* items = itemsRef ? graph.FindArray(itemsRef->id) : nullptr;
    size_t itemsAt = WhereIs(graph, itemsValue, at);
    // A list's slots are a flat row, so an array with more than one dimension is refused even
    // though its items are stored in one vector too.
    if (!items || items->lengths.size() != 1) {
        Fail(itemsAt, where + "._items is " + Describe(graph, itemsValue) + ", not an array");
    }
    // Passing both tests is what makes first() below valid. With 8 items, a size of 5 yields the
    // first five, and -1 or 9 fails.
    if (size < 0 || static_cast<size_t>(size) > items->items.size()) {
        Fail(at, where + " has size " + std::to_string(size) + " but " + std::to_string(items->items.size()) +
                     " items");
    }
    return {std::span<const Value>(items->items).first(static_cast<size_t>(size)), itemsAt};
}

// Changes the reader's Result into the exception used by the rest of the walk, so Decode has a
// single failure path.
Graph ReadGraph(std::span<const uint8_t> bytes) {
    auto graph = nrbf::Read(bytes);
    if (!graph) throw DecodeError(graph.error());  // the reader's message names the offset
    return std::move(graph).value();
}

// Wraps the root id as a Value so that the root passes the same checks as a member or an array
// item.
Value RootValue(const Graph& graph) {
    return ObjectRef{graph.rootId};
}

// Parses the bytes and runs `decode` on the graph. The graph is local to this call, so the T
// returned must own its data. Only DecodeError becomes a failed Result; other exceptions, such as
// a failed allocation, pass through.
template <class T, class F>
Result<T> Decode(std::span<const uint8_t> bytes, DecodeNotes* notes, F&& decode) {
    try {
        Graph graph = ReadGraph(bytes);
        DecodeNotes found;
        found.trailingBytes = graph.trailingBytes;
        T value = decode(graph, found);
        // Copied out only after the whole decode succeeded, so on failure the caller's notes stay
        // as they were.
        if (notes) *notes = std::move(found);
        return Result<T>::Ok(std::move(value));
    } catch (const DecodeError& error) {
        return Result<T>::Fail(error.what());
    }
}

}  // namespace

// Ids run from the list (1) and the library (2) to the items array (3), then one for each level,
// then one for each Reserved1 that is set. Two levels, the second with a text, get 4 and 5 for
// their records and 6 for the string.
std::vector<uint8_t> EncodeLevels(const std::vector<LevelSaveInfo>& levels) {
    Graph graph = NewGraph();
    constexpr int32_t kItemsId = 3;
    graph.objects[kRootId] = List("LevelSaveInfo", kItemsId, levels.size());

    nrbf::ArrayObject items;
    items.lengths = {static_cast<int32_t>(Capacity(levels.size()))};
    items.element = MemberType::OfClass("LevelSaveInfo", kLibraryId);
    // Elements are references, so unused slots are null: 5 levels give 8 slots, the last 3 null.
    items.items.assign(Capacity(levels.size()), nrbf::Null{});
    // The level ids are all taken here, before the next loop draws string ids from the same
    // counter, so the records are numbered without gaps.
    int32_t nextId = kItemsId + 1;
    for (size_t i = 0; i < levels.size(); ++i)
        items.items[i] = ObjectRef{nextId++};

    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelSaveInfo& level = levels[i];
        Value reserved = nrbf::Null{};
        // Tests for presence, not content: an empty text becomes a string object and stays
        // distinct from null when read back.
        if (level.Reserved1) {
            reserved = ObjectRef{nextId};
            graph.objects[nextId++] = nrbf::StringObject{*level.Reserved1};
        }
        ClassObject record;
        record.name = "LevelSaveInfo";
        record.libraryId = kLibraryId;
        record.members = {
            Int32Member("Number", level.Number),
            {"Prefix", MemberType::OfPrimitive(PrimitiveType::Char), level.Prefix},
            BoolMember("AlreadBoughtTip", level.AlreadBoughtTip),
            BoolMember("Finished", level.Finished),
            {"Reserved1", MemberType::OfString(), reserved},
        };
        graph.objects[std::get<ObjectRef>(items.items[i]).id] = std::move(record);
    }
    // Moved only now, because the loop above still reads the record ids from `items`.
    graph.objects[kItemsId] = std::move(items);
    return WriteOrThrow(graph);
}

Result<std::vector<LevelSaveInfo>> DecodeLevels(std::span<const uint8_t> bytes, DecodeNotes* notes) {
    return Decode<std::vector<LevelSaveInfo>>(bytes, notes, [](const Graph& graph, DecodeNotes& found) {
        std::vector<LevelSaveInfo> levels;
        // The root has no holder whose offset could stand in, hence kNowhere.
        ListSlots slots = ListItems(graph, RootValue(graph), "LevelSaveInfo", "the root", kNowhere, found);
        for (size_t i = 0; i < slots.items.size(); ++i) {
            Record record = RequireClass(graph, slots.items[i], "LevelSaveInfo",
                                         "level " + std::to_string(i) + " of the list", slots.at);
            LevelSaveInfo level;
            level.Number = Primitive<int32_t>(record, "Number", PrimitiveType::Int32);
            level.Prefix = Primitive<char16_t>(record, "Prefix", PrimitiveType::Char);
            level.AlreadBoughtTip = Primitive<bool>(record, "AlreadBoughtTip", PrimitiveType::Boolean);
            level.Finished = Primitive<bool>(record, "Finished", PrimitiveType::Boolean);
            const Value& reserved = RequireMember(record, "Reserved1");
            // Null leaves the optional unset; anything else must refer to a string.
            if (!std::holds_alternative<nrbf::Null>(reserved)) {
                const auto* ref = std::get_if<ObjectRef>(&reserved);
                const nrbf::StringObject* text = ref ? graph.FindString(ref->id) : nullptr;
                if (!text) {
                    Fail(WhereIs(graph, reserved, record.at),
                         "LevelSaveInfo.Reserved1 is " + Describe(graph, reserved) + ", not a string");
                }
                level.Reserved1 = text->value;
            }
            levels.push_back(std::move(level));
        }
        return levels;
    });
}

// The members are all primitives held in the record itself, so the root is the only object in the
// graph.
std::vector<uint8_t> EncodeOther(const OtherSaveInfo& other) {
    Graph graph = NewGraph();
    ClassObject record;
    record.name = "OtherSaveInfo";
    record.libraryId = kLibraryId;
    record.members = {
        BoolMember("ShowAds", other.ShowAds),
        Int32Member("Money", other.Money),
        Int32Member("TipCount", other.TipCount),
    };
    graph.objects[kRootId] = std::move(record);
    return WriteOrThrow(graph);
}

Result<OtherSaveInfo> DecodeOther(std::span<const uint8_t> bytes, DecodeNotes* notes) {
    // The notes go unused because this record has no list; Decode itself fills in the trailing
    // bytes.
    return Decode<OtherSaveInfo>(bytes, notes, [](const Graph& graph, DecodeNotes&) {
        Record record = RequireClass(graph, RootValue(graph), "OtherSaveInfo", "the root", kNowhere);
        OtherSaveInfo other;
        other.ShowAds = Primitive<bool>(record, "ShowAds", PrimitiveType::Boolean);
        other.Money = Primitive<int32_t>(record, "Money", PrimitiveType::Int32);
        other.TipCount = Primitive<int32_t>(record, "TipCount", PrimitiveType::Int32);
        return other;
    });
}

// Ids form one run by absolute value, with the boxes negative: list 3, current skin -4, array 5,
// then slots from -6 downward. One bought skin gives a capacity of 4, so the slots are -6 to -9
// and the last three hold the default.
std::vector<uint8_t> EncodeSkins(const SkinSaveInfo& skins) {
    Graph graph = NewGraph();
    constexpr int32_t kListId = 3;
    constexpr int32_t kCurrentId = -4;
    constexpr int32_t kItemsId = 5;

    ClassObject record;
    record.name = "SkinSaveInfo";
    record.libraryId = kLibraryId;
    record.members = {
        {"SkinsBought", MemberType::OfSystemClass(ListName("Skins")), ObjectRef{kListId}},
        {"CurrentSkin", MemberType::OfClass("Skins", kLibraryId), ObjectRef{kCurrentId}},
    };
    graph.objects[kRootId] = std::move(record);
    graph.objects[kListId] = List("Skins", kItemsId, skins.SkinsBought.size());
    graph.objects[kCurrentId] = BoxedSkin(skins.CurrentSkin);

    // Slots beyond the size hold the enum's default, as in a .NET list of a value type.
    nrbf::ArrayObject items;
    size_t capacity = Capacity(skins.SkinsBought.size());
    items.lengths = {static_cast<int32_t>(capacity)};
    items.element = MemberType::OfClass("Skins", kLibraryId);
    int32_t nextId = kItemsId + 1;
    for (size_t i = 0; i < capacity; ++i) {
        int32_t id = -nextId++;
        graph.objects[id] = BoxedSkin(i < skins.SkinsBought.size() ? skins.SkinsBought[i] : Skins::Default);
        items.items.push_back(ObjectRef{id});
    }
    graph.objects[kItemsId] = std::move(items);
    return WriteOrThrow(graph);
}

Result<SkinSaveInfo> DecodeSkins(std::span<const uint8_t> bytes, DecodeNotes* notes) {
    return Decode<SkinSaveInfo>(bytes, notes, [](const Graph& graph, DecodeNotes& found) {
        Record record = RequireClass(graph, RootValue(graph), "SkinSaveInfo", "the root", kNowhere);
        SkinSaveInfo skins;
        // A new SkinSaveInfo already owns the default skin. Without the clear, a file listing only
        // that skin would read as two entries, and a null list would not read as empty.
        skins.SkinsBought.clear();
        ListSlots slots = ListItems(graph, RequireMember(record, "SkinsBought"), "Skins",
                                    "SkinSaveInfo.SkinsBought", record.at, found);
        for (size_t i = 0; i < slots.items.size(); ++i) {
            skins.SkinsBought.push_back(
                SkinValue(graph, slots.items[i], "skin " + std::to_string(i) + " of SkinsBought", slots.at));
        }
        skins.CurrentSkin =
            SkinValue(graph, RequireMember(record, "CurrentSkin"), "SkinSaveInfo.CurrentSkin", record.at);
        return skins;
    });
}

}  // namespace knot
