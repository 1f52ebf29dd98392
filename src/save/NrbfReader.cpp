/*
 * Parses the bytes of an MS-NRBF message into a Graph in one forward pass. Run checks the header,
 * then hands each top-level record to Library or ObjectRecord; class members and array slots that
 * are not raw primitives go through ValueRecord, which calls ObjectRecord again for objects
 * written inline. The steps share one cursor, and a failed check throws a ReadError naming a byte
 * offset, which Read turns into a failed Result. Memory charges, an object count and a nesting
 * depth keep the parse within ReadLimits.
 */
#include "save/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace knot::nrbf {

namespace {

// A type of its own, so that Read catches the parser's failures without swallowing other runtime
// errors.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The part of a class record that ClassWithId reuses.
struct ClassLayout {
    std::string name;
    // Stays empty for the two system class records, which carry no library id.
    std::optional<int32_t> libraryId;
    std::vector<std::string> names;
    // Parallel to names: types[i] belongs to names[i], and ClassRecord fills it for untyped
    // records too.
    std::vector<MemberType> types;
    size_t cost = 0;  // what one object of this layout adds to the graph
};

// A value read from a record; `count` > 1 only for a null run in an array.
struct Slot {
    Value value;
    int64_t count = 1;
};

// Value 4 has no enumerator, and Null (17) and String (18) have no raw encoding. A byte that
// passes can be cast to PrimitiveType and has a case in Raw.
bool IsRawPrimitive(uint8_t type) {
    return type >= 1 && type <= 16 && type != 4;
}

// Smallest encoding of a raw value, to check a primitive array against the bytes left.
size_t MinRawSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        // Boolean, Byte and SByte take exactly one byte. Char and Decimal vary but take at least
        // one; an empty Decimal is just its length byte.
        default:
            return 1;
    }
}

bool IsArrayType(BinaryType type) {
    return type == BinaryType::ObjectArray || type == BinaryType::StringArray ||
           type == BinaryType::PrimitiveArray;
}

// Good for a single Run, which moves the graph out at the end. The bytes are only viewed, not
// copied, so they must outlive the parser.
class Parser {
  public:
    Parser(std::span<const uint8_t> bytes, const ReadLimits& limits) : bytes_(bytes), limits_(limits) {}

    Graph Run() {
        if (bytes_.empty()) Fail(0, "the stream is empty");
        uint8_t first = U8("the header");
        if (first != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail(0, "not an MS-NRBF stream: it begins with record type " + std::to_string(first) +
                        " instead of the serialization header");
        }
        graph_.rootId = I32("the root id");
        // Read only to move the cursor; its value is not checked.
        I32("the header id");
        int32_t major = I32("the major version");
        int32_t minor = I32("the minor version");
        if (major != 1 || minor != 0) {
            // Both version numbers are consumed by now, so the cursor is at 17 and stepping back 8
            // points at the major version, byte 9.
            Fail(pos_ - 8,
                 "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        }

        for (;;) {
            size_t at = pos_;
            // Checked apart from U8 so that a stream cut off between two records is reported as
            // lacking its MessageEnd, not as ending inside a record type.
            if (Remaining() == 0) Fail(at, "the stream ends before the MessageEnd record");
            uint8_t type = U8("a record type");
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                Library(at);
            } else if (IsObjectRecord(type)) {
                ObjectRecord(type, at);
            } else {
                Fail(at, Describe(type) + " cannot stand between objects");
            }
        }
        // Bytes after MessageEnd are counted but not parsed, so they do not make the read fail.
        graph_.trailingBytes = Remaining();
        if (!graph_.objects.contains(graph_.rootId)) {
            Fail(kRootIdAt, "the root object " + std::to_string(graph_.rootId) + " is not in the stream");
        }
        // Only now is every object known, so a reference to an object stored later in the stream
        // has had its chance to resolve.
        for (const auto& [id, at] : references_) {
            if (!graph_.objects.contains(id)) {
                Fail(at, "MemberReference to object " + std::to_string(id) + ", which is not in the stream");
            }
        }
        // A member is not moved implicitly on return; without std::move the whole graph would be
        // copied.
        return std::move(graph_);
    }

  private:
    // The root id follows the header's record type byte at offset 0.
    static constexpr size_t kRootIdAt = 1;  // in the serialization header
    // A node of Graph::offsets: the pair and the tree's links.
    static constexpr size_t kOffsetEntryCost = sizeof(std::pair<const int32_t, size_t>) + 4 * sizeof(void*);

    // The noreturn mark lets Raw end in a Fail call without returning a value.
    [[noreturn]] static void Fail(size_t at, const std::string& what) {
        throw ReadError("at byte " + std::to_string(at) + ": " + what);
    }

    static std::string Describe(uint8_t type) {
        return std::string(RecordTypeName(type)) + " (record type " + std::to_string(type) + ")";
    }

    // Cannot wrap below zero, because the cursor moves only after Need has confirmed the bytes.
    // New code that advances pos_ must keep to that order.
    size_t Remaining() const { return bytes_.size() - pos_; }

    void Need(size_t n, const char* what) const {
        if (Remaining() < n) {
            Fail(pos_, std::string("the stream ends inside ") + what + " (" + std::to_string(n) +
                           " bytes needed, " + std::to_string(Remaining()) + " left)");
        }
    }

    // Builds the number byte by byte, lowest first, so neither the host's byte order nor alignment
    // matters: 2C 01 00 00 is 44 + (1 << 8) = 300. The work is done unsigned and cast at the end,
    // so FF FF FF FF becomes -1 for int32_t.
    template <class T>
    T Le(const char* what) {
        Need(sizeof(T), what);
        using U = std::make_unsigned_t<T>;
        U raw = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            raw = static_cast<U>(raw | static_cast<U>(U{bytes_[pos_ + i]} << (8 * i)));
        pos_ += sizeof(T);
        return static_cast<T>(raw);
    }
    uint8_t U8(const char* what) { return Le<uint8_t>(what); }
    int32_t I32(const char* what) { return Le<int32_t>(what); }

    // A running estimate that is never given back. Where a count from the stream sizes an
    // allocation, the charge has to come before the reserve, or the limit would act too late.
    void Charge(size_t n) {
        used_ += n;
        if (used_ > limits_.maxGraphBytes) {
            Fail(pos_, "the object graph outgrows the limit of " + std::to_string(limits_.maxGraphBytes) +
                           " bytes");
        }
    }

    // The length comes in groups of 7 bits, lowest group first, with the high bit set when another
    // byte follows: AC 02 is 44 + (2 << 7) = 300.
    std::string LengthPrefixed(const char* what) {
        size_t at = pos_;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = U8(what);
            // The fifth byte can supply only bits 28 to 30. Refusing its other bits, the
            // continuation bit among them, ends the loop here at the latest and keeps the shift at
            // 28 or less.
            if (i == 4 && (b & 0xF8) != 0)
                Fail(at, std::string("the length of ") + what + " is over 2^31 - 1");
            length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Must precede the string's construction, so that a huge claimed length fails without
        // allocating.
        Need(length, what);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return text;
    }

    // One UTF-16 code unit as UTF-8: 1 to 3 bytes, shortest form, no surrogates.
    char16_t Utf8Char() {
        size_t at = pos_;
        uint8_t b0 = U8("a Char");
        if (b0 < 0x80) return b0;
        // Reads one more byte, which must have the form 10xxxxxx, and yields its low six bits.
        auto continuation = [&] {
            uint8_t b = U8("a Char");
            if ((b & 0xC0) != 0x80) Fail(at, "a Char is not valid UTF-8");
            return static_cast<uint32_t>(b & 0x3F);
        };
        uint32_t code = 0;
        if ((b0 & 0xE0) == 0xC0) {
            // Two bytes, 5 + 6 bits: C3 A9 gives (3 << 6) + 41 = 233. A result below 0x80 would
            // have fitted in one byte, so it is refused as not the shortest form.
            code = (static_cast<uint32_t>(b0 & 0x1F) << 6) | continuation();
            if (code < 0x80) Fail(at, "a Char is not valid UTF-8");
        } else if ((b0 & 0xF0) == 0xE0) {
            // Separate statements fix the order of the two reads; inside one expression the
            // compiler could evaluate the operands in either order. E2 82 AC gives 8192 + 128 + 44
            // = 8364.
            code = static_cast<uint32_t>(b0 & 0x0F) << 12;
            code |= continuation() << 6;
            code |= continuation();
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) Fail(at, "a Char is not valid UTF-8");
        } else {
            // A stray continuation byte ends up here, and so does the lead byte of a four-byte
            // sequence, whose character would need two UTF-16 units.
            Fail(at, "a Char must be 1 to 3 UTF-8 bytes");
        }
        return static_cast<char16_t>(code);
    }

    PrimitiveType PrimitiveTypeByte() {
        size_t at = pos_;
        uint8_t type = U8("a primitive type");
        if (!IsRawPrimitive(type)) Fail(at, "primitive type " + std::to_string(type) + " has no value form");
        return static_cast<PrimitiveType>(type);
    }

    // Each case returns the exact C++ type of its alternative, so PrimitiveTypeOf on the result
    // gives the same type back. TimeSpan and DateTime need their wrappers, since a bare int64_t or
    // uint64_t would be stored as Int64 or UInt64.
    Value Raw(PrimitiveType type) {
        switch (type) {
            case PrimitiveType::Boolean:
                // Any nonzero byte reads as true; which one it was is not kept.
                return U8("a Boolean") != 0;
            case PrimitiveType::Byte:
                return U8("a Byte");
            case PrimitiveType::Char:
                return Utf8Char();
            case PrimitiveType::Decimal:
                return Decimal{LengthPrefixed("a Decimal")};
            case PrimitiveType::Double:
                // Reinterprets the bits instead of converting the number, so the stored pattern
                // decides the value.
                return std::bit_cast<double>(Le<uint64_t>("a Double"));
            case PrimitiveType::Int16:
                return Le<int16_t>("an Int16");
            case PrimitiveType::Int32:
                return Le<int32_t>("an Int32");
            case PrimitiveType::Int64:
                return Le<int64_t>("an Int64");
            case PrimitiveType::SByte:
                return Le<int8_t>("an SByte");
            case PrimitiveType::Single:
                return std::bit_cast<float>(Le<uint32_t>("a Single"));
            case PrimitiveType::TimeSpan:
                return TimeSpan{Le<int64_t>("a TimeSpan")};
            case PrimitiveType::DateTime:
                return DateTime{Le<uint64_t>("a DateTime")};
            case PrimitiveType::UInt16:
                return Le<uint16_t>("a UInt16");
            case PrimitiveType::UInt32:
                return Le<uint32_t>("a UInt32");
            case PrimitiveType::UInt64:
                return Le<uint64_t>("a UInt64");
            default:
                break;
        }
        Fail(pos_, "primitive type " + std::to_string(static_cast<int>(type)) + " has no value form");
    }

    BinaryType BinaryTypeByte() {
        size_t at = pos_;
        uint8_t type = U8("a member type");
        // The enumerators cover 0 to 7 without a gap, so this one bound is enough for the cast.
        if (type > 7) Fail(at, "unknown binary type " + std::to_string(type));
        return static_cast<BinaryType>(type);
    }

    // Unlike object references, library ids may not point forward: the BinaryLibrary record has to
    // come first in the stream.
    void RequireLibrary(int32_t id, size_t at) const {
        if (!graph_.libraries.contains(id)) {
            Fail(at, "library " + std::to_string(id) + " is used before its BinaryLibrary record");
        }
    }

    // The additional info that follows the binary types of members and array elements.
    MemberType TypeInfo(BinaryType binary) {
        MemberType type;
        type.binary = binary;
        switch (binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                type.primitive = PrimitiveTypeByte();
                break;
            case BinaryType::SystemClass:
                type.className = LengthPrefixed("a class name");
                break;
            case BinaryType::Class: {
                type.className = LengthPrefixed("a class name");
                size_t at = pos_;
                type.libraryId = I32("a library id");
                RequireLibrary(type.libraryId, at);
                break;
            }
            // String, Object, ObjectArray and StringArray have no additional info, so no byte is
            // consumed and the defaults stay.
            default:
                break;
        }
        return type;
    }

    // The record type byte is already consumed; `at` is its offset, kept for the error message.
    void Library(size_t at) {
        int32_t id = I32("a library id");
        std::string name = LengthPrefixed("a library name");
        Charge(name.size() + 64);
        // emplace leaves the first entry in place and reports false when the id is taken.
        if (!graph_.libraries.emplace(id, std::move(name)).second) {
            Fail(at, "library id " + std::to_string(id) + " appears twice");
        }
    }

    // Accepts the records that begin with an object id, which ObjectRecord reads. Its switch
    // treats whatever it does not list as a class, so a new kind added here needs a case there
    // too.
    static bool IsObjectRecord(uint8_t type) {
        switch (static_cast<RecordType>(type)) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return true;
            default:
                return false;
        }
    }

    static bool IsArrayRecord(uint8_t type) {
        return type == static_cast<uint8_t>(RecordType::BinaryArray) ||
               type == static_cast<uint8_t>(RecordType::ArraySinglePrimitive) ||
               type == static_cast<uint8_t>(RecordType::ArraySingleObject) ||
               type == static_cast<uint8_t>(RecordType::ArraySingleString);
    }

    // A member value or an array element that is not a raw primitive.
    Slot ValueRecord(const MemberType& declared, bool inArray) {
        // Only a BinaryLibrary record goes round again: it may stand in front of the value that
        // needs it, and is stored before the next record is read. Everything else returns or
        // throws.
        for (;;) {
            size_t at = pos_;
            uint8_t type = U8("a value record");
            switch (static_cast<RecordType>(type)) {
                case RecordType::BinaryLibrary:
                    Library(at);
                    continue;
                case RecordType::ObjectNull:
                    return {Null{}, 1};
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // A member holds exactly one value, so a run of nulls has a place only among
                    // array slots.
                    if (!inArray) Fail(at, Describe(type) + " outside an array");
                    int64_t count = type == static_cast<uint8_t>(RecordType::ObjectNullMultiple256)
                                        ? U8("a null count")
                                        : I32("a null count");
                    // An empty run would fill no slot, and a negative one would turn into a huge
                    // size when Elements inserts it.
                    if (count < 1) Fail(at, "a run of " + std::to_string(count) + " nulls");
                    return {Null{}, count};
                }
                case RecordType::MemberReference: {
                    int32_t target = I32("a reference");
                    // References may point forward, so they are resolved once the message is read.
                    Charge(sizeof(references_[0]));
                    // The offset is kept so that Run can point at the reference itself if its
                    // target never appears.
                    references_.emplace_back(target, at);
                    return {ObjectRef{target}, 1};
                }
                case RecordType::MemberPrimitiveTyped: {
                    // Other declared types, such as Object, may hold a boxed primitive. It becomes
                    // a plain Value here, without an object id.
                    if (declared.binary == BinaryType::String || IsArrayType(declared.binary)) {
                        Fail(at, "a boxed primitive where a string or an array is declared");
                    }
                    return {Raw(PrimitiveTypeByte()), 1};
                }
                default:
                    break;
            }
            if (!IsObjectRecord(type)) Fail(at, Describe(type) + " cannot stand for a value");
            bool isString = type == static_cast<uint8_t>(RecordType::BinaryObjectString);
            // From here on the value is an object written inline, so its record type can be held
            // against the declaration. References have already returned, as their target may still
            // be unread.
            if (declared.binary == BinaryType::String && !isString) {
                Fail(at, Describe(type) + " where a string is declared");
            }
            if (IsArrayType(declared.binary) && !IsArrayRecord(type)) {
                Fail(at, Describe(type) + " where an array is declared");
            }
            // Nested objects recurse through ObjectRecord back into this function, so the limit
            // also bounds the call stack. Top-level objects do not count: with a limit of 1, an
            // object inside a top-level one passes and one nested inside that fails.
            if (++depth_ > limits_.maxDepth) {
                Fail(at, "objects nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
            }
            int32_t id = ObjectRecord(type, at);
            // Skipped when the nested read throws, which does no harm because a failure ends the
            // whole parse.
            --depth_;
            // ObjectRecord stores the object before returning its id, so at() finds it. The flag
            // is set here because only this caller knows that the record was met inline.
            if (auto* cls = std::get_if<ClassObject>(&graph_.objects.at(id))) cls->inlineValue = true;
            return {ObjectRef{id}, 1};
        }
    }

    // Called once an object's values are complete, so objects nested inside it enter the map
    // first. The id must be new among objects of all kinds.
    void Store(int32_t id, Object object, size_t at) {
        if (!graph_.objects.emplace(id, std::move(object)).second) {
            Fail(at, "object id " + std::to_string(id) + " appears twice");
        }
        Charge(kOffsetEntryCost);
        graph_.offsets[id] = at;
    }

    // Reads what the full class records have in common after the object id: class name, member
    // count and member names. Types and library id are left to ClassRecord.
    ClassLayout ClassInfo() {
        ClassLayout layout;
        layout.name = LengthPrefixed("a class name");
        size_t at = pos_;
        int32_t count = I32("a member count");
        // Every member name takes at least one byte.
        if (count < 0 || static_cast<size_t>(count) > Remaining()) {
            Fail(at, "member count " + std::to_string(count) + " does not fit the stream");
        }
        // Charged before the reserve, since the count comes from the stream.
        Charge(static_cast<size_t>(count) * (sizeof(std::string) + sizeof(MemberType)));
        layout.names.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            layout.names.push_back(LengthPrefixed("a member name"));
        return layout;
    }

    // The stream lists all the type bytes first and only then their additional info, hence two
    // passes. An Int32 member followed by a string member is 0, 1, 8: Primitive, String, then the
    // Int32 code for the first.
    void MemberTypes(ClassLayout& layout) {
        std::vector<BinaryType> binaries;
        binaries.reserve(layout.names.size());
        for (size_t i = 0; i < layout.names.size(); ++i)
            binaries.push_back(BinaryTypeByte());
        for (BinaryType binary : binaries)
            layout.types.push_back(TypeInfo(binary));
    }

    void ClassRecord(RecordType type, int32_t id, size_t at) {
        std::shared_ptr<const ClassLayout> layout;
        if (type == RecordType::ClassWithId) {
            size_t metaAt = pos_;
            int32_t metadataId = I32("a metadata id");
            // Layouts are kept under the id of the object that used them. Objects read through
            // ClassWithId are registered too, so a later record may name either one.
            auto it = layouts_.find(metadataId);
            if (it == layouts_.end()) {
                Fail(metaAt, "ClassWithId reuses the class of object " + std::to_string(metadataId) +
                                 ", which was not read before");
            }
            layout = it->second;
        } else {
            ClassLayout read = ClassInfo();
            bool typed = type == RecordType::ClassWithMembersAndTypes ||
                         type == RecordType::SystemClassWithMembersAndTypes;
            if (typed) {
                MemberTypes(read);
            } else {
                // Untyped records do not declare member types. The default is Object, which makes
                // each member's value be read as a full record.
                read.types.assign(read.names.size(), MemberType{});
            }
            // The library id comes after the member types in the stream, so this cannot move above
            // them.
            if (type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers) {
                size_t libAt = pos_;
                read.libraryId = I32("a library id");
                RequireLibrary(*read.libraryId, libAt);
            }
            // Estimates one object together with its copies of the class name, member names and
            // type names; string values are charged by their own records.
            read.cost = sizeof(Object) + read.name.size();
            for (size_t i = 0; i < read.names.size(); ++i) {
                read.cost += sizeof(Member) + read.names[i].size() + read.types[i].className.size();
            }
            layout = std::make_shared<const ClassLayout>(std::move(read));
        }
        // Objects of a reused layout still copy it, so each one is charged in full.
        Charge(layout->cost);
        // Registered before the values are read: an object nested in them may reuse it.
        if (!layouts_.emplace(id, layout).second)
            Fail(at, "object id " + std::to_string(id) + " appears twice");

        ClassObject object;
        object.name = layout->name;
        object.libraryId = layout->libraryId;
        object.members.reserve(layout->names.size());
        for (size_t i = 0; i < layout->names.size(); ++i) {
            const MemberType& memberType = layout->types[i];
            // A Primitive member is bare bytes without a record type, so only its declaration says
            // how to read it. The slot's count can be dropped, because outside an array it is
            // always 1.
            Value value = memberType.binary == BinaryType::Primitive ? Raw(memberType.primitive)
                                                                     : ValueRecord(memberType, false).value;
            object.members.push_back(Member{layout->names[i], memberType, std::move(value)});
        }
        Store(id, std::move(object), at);
    }

    int32_t Length(const char* what) {
        size_t at = pos_;
        int32_t length = I32(what);
        if (length < 0) Fail(at, "negative array length " + std::to_string(length));
        return length;
    }

    void Elements(ArrayObject& array, int64_t count, size_t at) {
        // Dividing the limit avoids multiplying an unchecked count, so the charge below cannot
        // overflow.
        if (count > static_cast<int64_t>(limits_.maxGraphBytes / sizeof(Value))) {
            Fail(at, "an array of " + std::to_string(count) + " elements outgrows the memory limit");
        }
        Charge(static_cast<size_t>(count) * sizeof(Value));
        const MemberType& element = array.element;
        if (element.binary == BinaryType::Primitive) {
            // Compares the least possible size with the bytes left before reserving: 1000 Int32
            // values need 4000 bytes.
            if (static_cast<uint64_t>(count) * MinRawSize(element.primitive) > Remaining()) {
                Fail(at, "an array of " + std::to_string(count) + " primitives does not fit the stream");
            }
            array.items.reserve(static_cast<size_t>(count));
            for (int64_t i = 0; i < count; ++i)
                array.items.push_back(Raw(element.primitive));
            return;
        }
        array.items.reserve(static_cast<size_t>(count));
        // Runs on the number of items, not of records, since one record may fill several slots:
        // five elements can be one reference and a run of four nulls.
        while (static_cast<int64_t>(array.items.size()) < count) {
            size_t slotAt = pos_;
            Slot slot = ValueRecord(element, true);
            // Measured against the room left: with 3 of 5 slots filled, a run of 2 fits and a run
            // of 3 fails.
            if (slot.count > count - static_cast<int64_t>(array.items.size())) {
                Fail(slotAt, "a run of " + std::to_string(slot.count) + " nulls overruns the array");
            }
            array.items.insert(array.items.end(), static_cast<size_t>(slot.count), slot.value);
        }
    }

    // A BinaryArray spells out shape, rank, lengths, any lower bounds and element type, in that
    // order. The three single-dimension records give just a length, and their record type implies
    // the element kind; only the primitive one adds a type byte.
    void ArrayRecord(RecordType type, int32_t id, size_t at) {
        ArrayObject array;
        int64_t count = 0;
        if (type == RecordType::BinaryArray) {
            size_t shapeAt = pos_;
            uint8_t shape = U8("an array shape");
            if (shape > 5) Fail(shapeAt, "unknown array shape " + std::to_string(shape));
            array.shape = static_cast<BinaryArrayType>(shape);
            size_t rankAt = pos_;
            int32_t rank = I32("an array rank");
            if (rank < 1 || rank > 32) Fail(rankAt, "array rank " + std::to_string(rank));
            // A new ArrayObject starts with one length of 0, which would otherwise remain as an
            // extra rank.
            array.lengths.clear();
            count = 1;
            for (int32_t i = 0; i < rank; ++i) {
                array.lengths.push_back(Length("an array length"));
                // Capped as it grows so the product never overflows; any capped count is refused below.
                count = std::min<int64_t>(count * array.lengths.back(), int64_t{1} << 32);
            }
            // Only the Offset shapes store lower bounds. For the others the vector stays empty and
            // no bytes are read.
            bool offset = array.shape == BinaryArrayType::SingleOffset ||
                          array.shape == BinaryArrayType::JaggedOffset ||
                          array.shape == BinaryArrayType::RectangularOffset;
            if (offset) {
                for (int32_t i = 0; i < rank; ++i)
                    array.lowerBounds.push_back(I32("an array lower bound"));
            }
            array.element = TypeInfo(BinaryTypeByte());
        } else {
            count = Length("an array length");
            array.lengths = {static_cast<int32_t>(count)};
            if (type == RecordType::ArraySinglePrimitive) {
                array.element = MemberType::OfPrimitive(PrimitiveTypeByte());
            } else if (type == RecordType::ArraySingleString) {
                array.element = MemberType::OfString();
            }  // ArraySingleObject keeps the Object element type
        }
        // The slots are read before the array is stored, so an object inside cannot find its
        // enclosing array in the graph yet.
        Elements(array, count, at);
        Store(id, std::move(array), at);
    }

    // Shared by top-level and inline objects, so the object limit covers both. The returned id is
    // what ValueRecord wraps in an ObjectRef.
    int32_t ObjectRecord(uint8_t type, size_t at) {
        if (++objectCount_ > limits_.maxObjects) {
            Fail(at, "more than " + std::to_string(limits_.maxObjects) + " objects");
        }
        int32_t id = I32("an object id");
        auto record = static_cast<RecordType>(type);
        switch (record) {
            case RecordType::BinaryObjectString: {
                std::string value = LengthPrefixed("a string");
                Charge(sizeof(Object) + value.size());
                Store(id, StringObject{std::move(value)}, at);
                break;
            }
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                Charge(sizeof(Object));
                ArrayRecord(record, id, at);
                break;
            // Callers pass only types accepted by IsObjectRecord, so what remains here are the
            // five class records.
            default:
                ClassRecord(record, id, at);
                break;
        }
        return id;
    }

    std::span<const uint8_t> bytes_;
    ReadLimits limits_;
    size_t pos_ = 0;
    size_t used_ = 0;
    int depth_ = 0;
    int32_t objectCount_ = 0;
    Graph graph_;
    // Keyed by object id; records that reuse a class share one layout rather than copying it.
    std::map<int32_t, std::shared_ptr<const ClassLayout>> layouts_;
    std::vector<std::pair<int32_t, size_t>> references_;  // target id, offset of the MemberReference
};

}  // namespace

// Builds a fresh parser for each call, so no state carries over. Running out of memory is reported
// as a failed Result too, as an allocation can fail even within the limits.
Result<Graph> Read(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    try {
        return Result<Graph>::Ok(Parser(bytes, limits).Run());
    } catch (const ReadError& error) {
        return Result<Graph>::Fail(error.what());
    } catch (const std::bad_alloc&) {
        return Result<Graph>::Fail("out of memory while reading");
    }
}

}  // namespace knot::nrbf
