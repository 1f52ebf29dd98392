/*
 * Converts the save records to and from bytes in .NET's binary serialization format. The Encode
 * functions build an object graph by hand, with the class names, member names and ids that .NET
 * would use, and pass it to WriteOrThrow. The Decode functions run a callback over the parsed
 * graph, whose helpers check the type of what they read and call Fail on a mismatch. The Decode
 * template turns that exception into a failed Result, whereas an encoding failure reaches the
 * caller as a logic_error.
 */
#include "flow/SaveCodec.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "flow/Nrbf.h"
#include "flow/NrbfReader.h"
#include "flow/NrbfWriter.h"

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
constexpr int32_t kLibraryId = 2;

// In .NET type names, `1 marks one type parameter and [[ opens the assembly-qualified name of its
// argument. ListName adds the closing brackets.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";

std::string ListName(std::string_view element) {
    return std::string(kListPrefix) + std::string(element) + ", " + kSaveLibraryName + "]]";
}

// The capacity a list grown by Add has for `size` elements.
size_t Capacity(size_t size) {
    // An empty .NET list has a zero-length array; the first Add takes it to 4 slots and later
    // growth doubles it. So 4 elements give 4, 5 give 8 and 9 give 16.
    if (size == 0) return 0;
    size_t capacity = 4;
    while (capacity < size)
        capacity *= 2;
    return capacity;
}

// The root id is only announced here. Each encoder must still store an object under kRootId before
// writing.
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

// The caller must store the item array under itemsId, with Capacity(size) slots. _size tells a
// reader how many of those slots are in use, so the two may differ.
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

// A boxed .NET enum is an object whose single field, value__, holds the number. SkinValue reads
// this same shape back.
ClassObject BoxedSkin(Skins skin) {
    ClassObject boxed;
    boxed.name = "Skins";
    boxed.libraryId = kLibraryId;
    boxed.members = {Int32Member("value__", static_cast<int32_t>(skin))};
    boxed.inlineValue = true;
    return boxed;
}

std::vector<uint8_t> WriteOrThrow(const Graph& graph) {
    auto bytes = nrbf::Write(graph);
    // The graphs built here are consistent by construction.
    if (!bytes) throw std::logic_error("save encoding: " + bytes.error());
    return std::move(bytes).value();
}

// A type of its own lets Decode catch just the complaints about the save's content, while other
// exceptions pass through.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers use a pointer right after the check that calls Fail.
[[noreturn]] void Fail(const std::string& what) {
    throw DecodeError(what);
}

// "a Boolean", "an Int32".
std::string A(std::string_view name) {
    // Only capital vowels count, which suits type names: "Int32" gets "an" and "Skins" gets "a".
    // An empty name gets "a ".
    bool vowel = !name.empty() && std::string_view("AEIOU").find(name[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(name);
}

// Null and object references must be handled first, because the last line dereferences the
// primitive type without checking that there is one.
std::string Describe(const Value& value) {
    if (std::holds_alternative<nrbf::Null>(value)) return "null";
    if (std::holds_alternative<ObjectRef>(value)) return "an object";
    return A(nrbf::PrimitiveTypeName(*nrbf::PrimitiveTypeOf(value)));
}

// Follows a reference to a class object with exactly this name. Null, a primitive, or a reference
// to something other than a class object fails with the first message, such as "level 0 of the
// list is null, not a LevelSaveInfo". The result points into graph, so it must not outlive it.
const ClassObject& RequireClass(const Graph& graph, const Value& value, std::string_view name,
                                const std::string& where) {
    const auto* ref = std::get_if<ObjectRef>(&value);
    const ClassObject* object = ref ? graph.FindClass(ref->id) : nullptr;
    if (!object) Fail(where + " is " + Describe(value) + ", not " + A(name));
    if (object->name != name) Fail(where + " is " + A(object->name) + ", not " + A(name));
    return *object;
}

// Members are found by name, so their order in the file does not matter and extra ones are
// ignored.
const Value& RequireMember(const ClassObject& object, std::string_view name) {
    const Member* member = object.Find(name);
    if (!member) Fail(object.name + " has no member " + std::string(name));
    return member->value;
}

// T and type must name the same primitive: T selects the value, and type serves only the error
// message. Nothing is converted, so a number stored with another width is refused.
template <class T>
T Primitive(const ClassObject& object, std::string_view name, PrimitiveType type) {
    const Value& value = RequireMember(object, name);
    const T* typed = std::get_if<T>(&value);
    if (!typed) {
        Fail(object.name + "." + std::string(name) + " is " + Describe(value) + ", not " +
             A(nrbf::PrimitiveTypeName(type)));
    }
    return *typed;
}

// Accepts a skin either as a plain Int32 or as the boxed object that BoxedSkin writes.
Skins SkinValue(const Graph& graph, const Value& value, const std::string& where) {
    int32_t raw = 0;
    if (const auto* plain = std::get_if<int32_t>(&value)) {
        raw = *plain;  // an Int32 array holds enum values unboxed
    } else {
        raw = Primitive<int32_t>(RequireClass(graph, value, "Skins", where), "value__", PrimitiveType::Int32);
    }
    // Checked before the cast, so a number outside 0 to kSkinCount - 1 fails the load and does not
    // become an invalid enum value.
    if (raw < 0 || raw >= kSkinCount)
        Fail(where + " is " + std::to_string(raw) + ", which is no Skins value");
    return static_cast<Skins>(raw);
}

// The used slots of a generic list of `element`.
std::span<const Value> ListItems(const Graph& graph, const Value& value, std::string_view element,
                                 const std::string& where) {
    const auto* ref = std::get_if<ObjectRef>(&value);
    const ClassObject* list = ref ? graph.FindClass(ref->id) : nullptr;
    // The prefix ends at the comma after the element name, so the assembly details that follow are
    // not compared.
    std::string prefix = std::string(kListPrefix) + std::string(element) + ",";
    if (!list || !list->name.starts_with(prefix)) {
        Fail(where + " is " + (list ? A(list->name) : Describe(value)) + ", not a list of " +
             std::string(element));
    }
    int32_t size = Primitive<int32_t>(*list, "_size", PrimitiveType::Int32);
    const Value& itemsValue = RequireMember(*list, "_items");
    const auto* itemsRef = std::get_if<ObjectRef>(&itemsValue);
    const nrbf::ArrayObject* items = itemsRef ? graph.FindArray(itemsRef->id) : nullptr;
    // Only a one-dimensional array can back a list.
    if (!items || items->lengths.size() != 1) {
        Fail(where + "._items is " + (itemsRef ? "an object" : Describe(itemsValue)) + ", not an array");
    }
    // The array may be longer than _size, but not shorter. A list of 5 with 8 slots passes, and
    // the 3 spare slots are left out of the span.
    if (size < 0 || static_cast<size_t>(size) > items->items.size()) {
        Fail(where + " has size " + std::to_string(size) + " but " + std::to_string(items->items.size()) +
             " items");
    }
    // The span views the graph's own storage and is valid only while the graph lives. The decoders
    // use it inside their callbacks, where Decode still holds the graph.
    return std::span<const Value>(items->items).first(static_cast<size_t>(size));
}

// Rethrows a parse error as a DecodeError, so malformed bytes and unexpected content reach the
// caller of Decode in the same way.
Graph ReadGraph(std::span<const uint8_t> bytes) {
    auto graph = nrbf::Read(bytes);
    if (!graph) Fail(graph.error());
    return std::move(graph).value();
}

// Wrapping the root id as a reference lets the root pass through the same checks as a member's
// value.
Value RootValue(const Graph& graph) {
    return ObjectRef{graph.rootId};
}

// The graph dies when this returns, so the callback's result must own its data and hold no pointer
// or span into the graph.
template <class T, class F>
Result<T> Decode(std::span<const uint8_t> bytes, F&& decode) {
    try {
        Graph graph = ReadGraph(bytes);
        return Result<T>::Ok(decode(graph));
    } catch (const DecodeError& error) {
        return Result<T>::Fail(error.what());
    }
}

}  // namespace

// Ids run in .NET's order: the list is 1, the library 2, the array 3, then all records, then their
// strings. Two levels, the first with a Reserved1 text, give records 4 and 5 and string 6; the
// array has 4 slots, the last two null.
std::vector<uint8_t> EncodeLevels(const std::vector<LevelSaveInfo>& levels) {
    Graph graph = NewGraph();
    constexpr int32_t kItemsId = 3;
    graph.objects[kRootId] = List("LevelSaveInfo", kItemsId, levels.size());

    nrbf::ArrayObject items;
    items.lengths = {static_cast<int32_t>(Capacity(levels.size()))};
    items.element = MemberType::OfClass("LevelSaveInfo", kLibraryId);
    items.items.assign(Capacity(levels.size()), nrbf::Null{});
    int32_t nextId = kItemsId + 1;
    // All record ids are handed out before any record is built, so strings met in the second loop
    // are numbered after the last record.
    for (size_t i = 0; i < levels.size(); ++i)
        items.items[i] = ObjectRef{nextId++};

    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelSaveInfo& level = levels[i];
        // A missing Reserved1 is written as null and an empty text as a string object, so
        // DecodeLevels can tell them apart.
        Value reserved = nrbf::Null{};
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
        // Uses the id reserved for this slot in the first loop. The array is moved into the graph
        // only after this loop, because it is still read here.
        graph.objects[std::get<ObjectRef>(items.items[i]).id] = std::move(record);
    }
    graph.objects[kItemsId] = std::move(items);
    return WriteOrThrow(graph);
}

// Loads all or nothing: one bad record fails the whole list. Order and duplicates are kept as
// stored.
Result<std::vector<LevelSaveInfo>> DecodeLevels(std::span<const uint8_t> bytes) {
    return Decode<std::vector<LevelSaveInfo>>(bytes, [](const Graph& graph) {
        std::vector<LevelSaveInfo> levels;
        std::span<const Value> slots = ListItems(graph, RootValue(graph), "LevelSaveInfo", "the root");
        for (size_t i = 0; i < slots.size(); ++i) {
            // Null is legal only in the spare slots, which ListItems has already cut off; a null
            // among the used ones fails here.
            const ClassObject& record =
                RequireClass(graph, slots[i], "LevelSaveInfo", "level " + std::to_string(i) + " of the list");
            LevelSaveInfo level;
            level.Number = Primitive<int32_t>(record, "Number", PrimitiveType::Int32);
            level.Prefix = Primitive<char16_t>(record, "Prefix", PrimitiveType::Char);
            level.AlreadBoughtTip = Primitive<bool>(record, "AlreadBoughtTip", PrimitiveType::Boolean);
            level.Finished = Primitive<bool>(record, "Finished", PrimitiveType::Boolean);
            const Value& reserved = RequireMember(record, "Reserved1");
            if (!std::holds_alternative<nrbf::Null>(reserved)) {
                const auto* ref = std::get_if<ObjectRef>(&reserved);
                const nrbf::StringObject* text = ref ? graph.FindString(ref->id) : nullptr;
                if (!text) Fail("LevelSaveInfo.Reserved1 is " + Describe(reserved) + ", not a string");
                level.Reserved1 = text->value;
            }
            levels.push_back(std::move(level));
        }
        return levels;
    });
}

// All three members are primitives stored inside the root, so no other object or id is needed.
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

// Checks the types but not the ranges, so the numbers come back exactly as stored.
Result<OtherSaveInfo> DecodeOther(std::span<const uint8_t> bytes) {
    return Decode<OtherSaveInfo>(bytes, [](const Graph& graph) {
        const ClassObject& record = RequireClass(graph, RootValue(graph), "OtherSaveInfo", "the root");
        OtherSaveInfo other;
        other.ShowAds = Primitive<bool>(record, "ShowAds", PrimitiveType::Boolean);
        other.Money = Primitive<int32_t>(record, "Money", PrimitiveType::Int32);
        other.TipCount = Primitive<int32_t>(record, "TipCount", PrimitiveType::Int32);
        return other;
    });
}

// Boxed skins use negative ids, but their magnitudes continue the same count as the other objects:
// root 1, library 2, list 3, current skin -4, array 5, then the slots from -6 on. With two skins
// bought there are 4 slots, -6 to -9, and the last two hold Default.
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
        // The post-increment applies before the minus sign: the old value is negated and the
        // counter itself keeps rising.
        int32_t id = -nextId++;
        graph.objects[id] = BoxedSkin(i < skins.SkinsBought.size() ? skins.SkinsBought[i] : Skins::Default);
        items.items.push_back(ObjectRef{id});
    }
    graph.objects[kItemsId] = std::move(items);
    return WriteOrThrow(graph);
}

Result<SkinSaveInfo> DecodeSkins(std::span<const uint8_t> bytes) {
    return Decode<SkinSaveInfo>(bytes, [](const Graph& graph) {
        const ClassObject& record = RequireClass(graph, RootValue(graph), "SkinSaveInfo", "the root");
        SkinSaveInfo skins;
        // The stored list must replace whatever a new SkinSaveInfo starts with, not add to it.
        skins.SkinsBought.clear();
        std::span<const Value> slots =
            ListItems(graph, RequireMember(record, "SkinsBought"), "Skins", "SkinSaveInfo.SkinsBought");
        // Only the used slots are visited, so the Default values that pad the array do not come
        // back as bought skins.
        for (size_t i = 0; i < slots.size(); ++i) {
            skins.SkinsBought.push_back(
                SkinValue(graph, slots[i], "skin " + std::to_string(i) + " of SkinsBought"));
        }
        skins.CurrentSkin =
            SkinValue(graph, RequireMember(record, "CurrentSkin"), "SkinSaveInfo.CurrentSkin");
        return skins;
    });
}

}  // namespace knot
