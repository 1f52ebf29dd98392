/*
 * Answers lookups on the in-memory NRBF graph and names its record and primitive types for
 * messages. The Find functions on Graph share one helper that searches the object map and checks
 * the kind of object found, while ClassObject::Find searches members by name. Lookups return
 * pointers into the graph, or null for a miss, so a result lasts only as long as the object it
 * points into.
 */
#include "save/Nrbf.h"

#include <array>

namespace knot::nrbf {

// The table must follow the order of Value's alternatives: int32_t is alternative 8, so entry 8 is
// Int32. Its size comes from the variant, so one entry too many does not compile, but a missing
// one would silently become 0, which is no PrimitiveType.
std::optional<PrimitiveType> PrimitiveTypeOf(const Value& value) {
    // Indexed by the alternative of Value; Null and ObjectRef have none.
    static constexpr std::array<PrimitiveType, std::variant_size_v<Value>> kTypes{
        PrimitiveType::Null,     PrimitiveType::Null,     PrimitiveType::Boolean, PrimitiveType::Byte,
        PrimitiveType::Char,     PrimitiveType::Decimal,  PrimitiveType::Double,  PrimitiveType::Int16,
        PrimitiveType::Int32,    PrimitiveType::Int64,    PrimitiveType::SByte,   PrimitiveType::Single,
        PrimitiveType::TimeSpan, PrimitiveType::DateTime, PrimitiveType::UInt16,  PrimitiveType::UInt32,
        PrimitiveType::UInt64,
    };
    // Stops the two filler entries from being reported as a real type.
    if (value.index() < 2) return std::nullopt;
    return kTypes[value.index()];
}

// Linear search in stored order; if two members share a name, the first one wins.
const Member* ClassObject::Find(std::string_view memberName) const {
    for (const Member& member : members) {
        if (member.name == memberName) return &member;
    }
    return nullptr;
}

namespace {
// The one place that merges both kinds of miss: an absent id gives null here, and get_if gives
// null when the object is another alternative than T.
template <class T>
const T* FindAs(const std::map<int32_t, Object>& objects, int32_t id) {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

const ClassObject* Graph::FindClass(int32_t id) const {
    return FindAs<ClassObject>(objects, id);
}
const StringObject* Graph::FindString(int32_t id) const {
    return FindAs<StringObject>(objects, id);
}
const ArrayObject* Graph::FindArray(int32_t id) const {
    return FindAs<ArrayObject>(objects, id);
}

// Takes the raw byte rather than the enum, so a reader can describe a type it does not know.
// Values with no enumerator, such as 18, match no case and reach the fallback at the end.
const char* RecordTypeName(uint8_t type) {
    switch (static_cast<RecordType>(type)) {
        case RecordType::SerializedStreamHeader:
            return "SerializedStreamHeader";
        case RecordType::ClassWithId:
            return "ClassWithId";
        case RecordType::SystemClassWithMembers:
            return "SystemClassWithMembers";
        case RecordType::ClassWithMembers:
            return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString:
            return "BinaryObjectString";
        case RecordType::BinaryArray:
            return "BinaryArray";
        case RecordType::MemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case RecordType::MemberReference:
            return "MemberReference";
        case RecordType::ObjectNull:
            return "ObjectNull";
        case RecordType::MessageEnd:
            return "MessageEnd";
        case RecordType::BinaryLibrary:
            return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject:
            return "ArraySingleObject";
        case RecordType::ArraySingleString:
            return "ArraySingleString";
        case RecordType::MethodCall:
            return "MethodCall";
        case RecordType::MethodReturn:
            return "MethodReturn";
    }
    return "unknown record";
}

// Without a default case, a value outside the enum, such as 4, falls through to the last return.
const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
    }
    return "unknown primitive";
}

}  // namespace knot::nrbf
