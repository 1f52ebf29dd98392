#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// An in-memory object graph of the MS-NRBF binary serialization format (the
// format of the save files). NrbfReader.h turns bytes into a Graph and
// NrbfWriter.h turns a Graph into bytes. The graph keeps what the format
// means, not how it was spelled: inline objects and MemberReferences both
// become an ObjectRef, null runs become single nulls, and ClassWithId records
// carry their reused metadata in full.
namespace knot::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// Primitives whose C++ type would clash with another one.
struct Decimal {
    std::string text;  // as written, e.g. "12.50"
    bool operator==(const Decimal&) const = default;
};
struct TimeSpan {
    int64_t ticks = 0;
    bool operator==(const TimeSpan&) const = default;
};
struct DateTime {
    uint64_t raw = 0;  // ticks and kind bits, as written
    bool operator==(const DateTime&) const = default;
};

struct Null {
    bool operator==(const Null&) const = default;
};
// An object of the graph by its id (an inline object or a MemberReference).
struct ObjectRef {
    int32_t id = 0;
    bool operator==(const ObjectRef&) const = default;
};

// A member value or an array slot. A Char is one UTF-16 code unit.
using Value = std::variant<Null, ObjectRef, bool, uint8_t, char16_t, Decimal, double, int16_t, int32_t,
                           int64_t, int8_t, float, TimeSpan, DateTime, uint16_t, uint32_t, uint64_t>;

// The primitive type a value holds, or nothing for Null and ObjectRef.
std::optional<PrimitiveType> PrimitiveTypeOf(const Value& value);

// A member's or an array element's declared type with its additional info.
struct MemberType {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray only
    std::string className;                           // SystemClass and Class only
    int32_t libraryId = 0;                           // Class only

    static MemberType OfPrimitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, 0}; }
    static MemberType OfString() { return {BinaryType::String, PrimitiveType::Int32, {}, 0}; }
    static MemberType OfSystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), 0};
    }
    static MemberType OfClass(std::string name, int32_t libraryId) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(name), libraryId};
    }
    bool operator==(const MemberType&) const = default;
};

struct Member {
    std::string name;
    MemberType type;
    Value value;
    bool operator==(const Member&) const = default;
};

struct ClassObject {
    std::string name;
    std::optional<int32_t> libraryId;  // none for a system class
    std::vector<Member> members;
    // A boxed value (an enum, a struct): the writer puts it inline where it is
    // first used, as .NET does, and the reader sets it for a class record met
    // inline. Other objects are written after the one that refers to them,
    // through a MemberReference.
    bool inlineValue = false;

    const Member* Find(std::string_view memberName) const;
    bool operator==(const ClassObject&) const = default;
};

struct StringObject {
    std::string value;  // UTF-8 as written
    bool operator==(const StringObject&) const = default;
};

struct ArrayObject {
    BinaryArrayType shape = BinaryArrayType::Single;
    std::vector<int32_t> lengths{0};   // one per rank
    std::vector<int32_t> lowerBounds;  // the *Offset shapes only, one per rank
    MemberType element;
    std::vector<Value> items;  // row-major; the product of lengths
    bool operator==(const ArrayObject&) const = default;
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

struct Graph {
    int32_t rootId = 1;
    std::map<int32_t, std::string> libraries;  // id -> assembly name
    std::map<int32_t, Object> objects;
    // Where each object's record begins in the stream it was read from, for
    // error messages; empty for a graph built in memory, ignored by ==.
    std::map<int32_t, size_t> offsets;
    // Bytes that followed the MessageEnd record in the stream it was read
    // from; they are not part of the message, and == ignores them too.
    size_t trailingBytes = 0;

    bool operator==(const Graph& other) const {
        return rootId == other.rootId && libraries == other.libraries && objects == other.objects;
    }

    // Null when the id is unknown or names an object of another kind.
    const ClassObject* FindClass(int32_t id) const;
    const StringObject* FindString(int32_t id) const;
    const ArrayObject* FindArray(int32_t id) const;
};

const char* RecordTypeName(uint8_t type);
const char* PrimitiveTypeName(PrimitiveType type);

}  // namespace knot::nrbf
