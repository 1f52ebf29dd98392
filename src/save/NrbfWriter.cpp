/*
 * Turns a Graph into the bytes of one .NET binary serialization message: a header, the root
 * object, the objects reachable from it, then MessageEnd. Emitter walks the graph from the root,
 * writing strings and inline values in place at their first mention and leaving a reference for
 * other objects, which wait in a queue and are written as records of their own. The set of ids
 * already handled keeps shared objects and cycles from being written twice. Library records and
 * class layouts are likewise written once and then referred to by id. Any problem in the graph
 * throws WriteError, which Write turns into a failed Result.
 */
#include "save/NrbfWriter.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace knot::nrbf {

namespace {

// Internal to this file: Write catches it, so it does not reach callers. Other exceptions, such as
// std::bad_alloc, pass through.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Bounds the recursion from ValueRecord through WriteObject and back. It equals the default
// ReadLimits::maxDepth.
constexpr int kMaxInlineDepth = 64;

// Member order counts, because a ClassWithId record carries values only and they are matched by
// position to the names and types of the earlier object.
bool SameLayout(const ClassObject& a, const ClassObject& b) {
    if (a.name != b.name || a.libraryId != b.libraryId || a.members.size() != b.members.size()) return false;
    for (size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].name != b.members[i].name || a.members[i].type != b.members[i].type) return false;
    }
    return true;
}

// Good for one Run: the output buffer is moved out at the end and the id sets are not reset. The
// graph is held by reference and must outlive the Emitter.
class Emitter {
  public:
    explicit Emitter(const Graph& graph) : graph_(graph) {}

    std::vector<uint8_t> Run() {
        Byte(RecordType::SerializedStreamHeader);
        I32(graph_.rootId);
        I32(-1);  // header id, as .NET writes it
        I32(1);
        I32(0);
        // Marked before it is written, so a member that points back to the root becomes a plain
        // reference instead of queueing the root a second time.
        written_.insert(graph_.rootId);
        WriteObject(graph_.rootId);
        // WriteObject may append to the queue while this loop drains it. An id enters only when
        // first added to written_, so the loop ends even on cyclic graphs.
        while (!queue_.empty()) {
            int32_t id = queue_.front();
            queue_.pop_front();
            WriteObject(id);
        }
        Byte(RecordType::MessageEnd);
        return std::move(out_);
    }

  private:
    [[noreturn]] static void Fail(const std::string& what) { throw WriteError(what); }

    void Byte(uint8_t b) { out_.push_back(b); }
    void Byte(RecordType type) { out_.push_back(static_cast<uint8_t>(type)); }
    template <class T>
    void Le(T value) {
        // Shifting an unsigned copy gives little-endian bytes whatever the host's byte order.
        auto raw = static_cast<std::make_unsigned_t<T>>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    }
    void I32(int32_t value) { Le(value); }

    void LengthPrefixed(const std::string& text) {
        if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            Fail("a string is too long");
        auto length = static_cast<uint32_t>(text.size());
        // Seven bits at a time, lowest first, with the high bit set while more follow: length 300
        // becomes AC 02. The do-while makes an empty string still write its single zero byte.
        do {
            uint8_t b = length & 0x7F;
            length >>= 7;
            Byte(length ? static_cast<uint8_t>(b | 0x80) : b);
        } while (length);
        out_.insert(out_.end(), text.begin(), text.end());
    }

    // A lone surrogate cannot be UTF-8; .NET writes the replacement character for it.
    void Utf8Char(char16_t c) {
        uint32_t code = (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
        if (code < 0x80) {
            Byte(static_cast<uint8_t>(code));
        } else if (code < 0x800) {
            Byte(static_cast<uint8_t>(0xC0 | (code >> 6)));
            Byte(static_cast<uint8_t>(0x80 | (code & 0x3F)));
        } else {
            // Three bytes are the most a 16-bit unit can need: 0x20AC becomes E2 82 AC.
            Byte(static_cast<uint8_t>(0xE0 | (code >> 12)));
            Byte(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
            Byte(static_cast<uint8_t>(0x80 | (code & 0x3F)));
        }
    }

    // Writes the bare value with no type tag, so the type must already be in the stream, either
    // from the declaration or from a tag byte written just before.
    void Raw(const Value& value) {
        std::visit(
            [this](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Null> || std::is_same_v<V, ObjectRef>) {
                    Fail("not a primitive");
                } else if constexpr (std::is_same_v<V, bool>) {
                    Byte(v ? 1 : 0);
                } else if constexpr (std::is_same_v<V, char16_t>) {
                    Utf8Char(v);
                } else if constexpr (std::is_same_v<V, Decimal>) {
                    LengthPrefixed(v.text);
                } else if constexpr (std::is_same_v<V, double>) {
                    Le(std::bit_cast<uint64_t>(v));
                } else if constexpr (std::is_same_v<V, float>) {
                    Le(std::bit_cast<uint32_t>(v));
                } else if constexpr (std::is_same_v<V, TimeSpan>) {
                    Le(v.ticks);
                } else if constexpr (std::is_same_v<V, DateTime>) {
                    Le(v.raw);
                } else {
                    Le(v);
                }
            },
            value);
    }

    // Emits a whole record, so it has to be called before the record that names the library has
    // begun; a call halfway through would split that record.
    void Library(int32_t id) {
        if (librariesWritten_.contains(id)) return;
        auto it = graph_.libraries.find(id);
        if (it == graph_.libraries.end()) Fail("library " + std::to_string(id) + " is not in the graph");
        Byte(RecordType::BinaryLibrary);
        I32(id);
        LengthPrefixed(it->second);
        librariesWritten_.insert(id);
    }

    void LibraryOf(const MemberType& type) {
        if (type.binary == BinaryType::Class) Library(type.libraryId);
    }

    // The extra data that follows a type's BinaryType byte. Kinds that fall to the default have
    // none, and the two Class fields must stay in this order.
    void TypeInfo(const MemberType& type) {
        switch (type.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(static_cast<uint8_t>(type.primitive));
                break;
            case BinaryType::SystemClass:
                LengthPrefixed(type.className);
                break;
            case BinaryType::Class:
                LengthPrefixed(type.className);
                I32(type.libraryId);
                break;
            default:
                break;
        }
    }

    const Object& Find(int32_t id) const {
        auto it = graph_.objects.find(id);
        if (it == graph_.objects.end()) Fail("object " + std::to_string(id) + " is not in the graph");
        return it->second;
    }

    // A member value or array element of a non-primitive declared type.
    void ValueRecord(const MemberType& declared, const Value& value) {
        if (std::holds_alternative<Null>(value)) {
            Byte(RecordType::ObjectNull);
            return;
        }
        const auto* ref = std::get_if<ObjectRef>(&value);
        if (!ref) {
            if (declared.binary == BinaryType::String || declared.binary == BinaryType::ObjectArray ||
                declared.binary == BinaryType::StringArray || declared.binary == BinaryType::PrimitiveArray) {
                Fail("a primitive value where a string or an array is declared");
            }
            // The declared type does not say which primitive this is, so the record carries its
            // own type byte ahead of the value.
            Byte(RecordType::MemberPrimitiveTyped);
            Byte(static_cast<uint8_t>(*PrimitiveTypeOf(value)));
            Raw(value);
            return;
        }
        const Object& target = Find(ref->id);
        if (declared.binary == BinaryType::String && !std::holds_alternative<StringObject>(target)) {
            Fail("object " + std::to_string(ref->id) + " is not a string but fills a string member");
        }
        // Also true for an object still in the queue or only partly written; the reference then
        // points forward or back into an enclosing object.
        if (written_.contains(ref->id)) {
            Byte(RecordType::MemberReference);
            I32(ref->id);
            return;
        }
        // Must come before the object is written or queued: an inline value that reaches itself
        // then ends in a reference instead of recursing, and no id is queued twice.
        written_.insert(ref->id);
        const auto* cls = std::get_if<ClassObject>(&target);
        if (std::holds_alternative<StringObject>(target) || (cls && cls->inlineValue)) {
            // Counts only objects written inside one another. Queued objects start again from zero
            // in Run, so a long chain of ordinary references does not use up the limit.
            if (++depth_ > kMaxInlineDepth) Fail("inline values nest too deep");
            WriteObject(ref->id);
            --depth_;
            return;
        }
        Byte(RecordType::MemberReference);
        I32(ref->id);
        queue_.push_back(ref->id);
    }

    void MemberValue(const MemberType& declared, const Value& value) {
        if (declared.binary != BinaryType::Primitive) {
            ValueRecord(declared, value);
            return;
        }
        // Primitive members are stored without a tag, so a value of another type would be misread
        // and could shift everything after it.
        if (PrimitiveTypeOf(value) != declared.primitive) Fail("a value does not match its primitive type");
        Raw(value);
    }

    void WriteClass(int32_t id, const ClassObject& object) {
        // Library records go out first, for the class itself and for its members' types, because
        // the class record below refers to them by id.
        if (object.libraryId) Library(*object.libraryId);
        for (const Member& member : object.members)
            LibraryOf(member.type);
        for (const auto& [first, firstId] : layouts_) {
            if (SameLayout(*first, object)) {
                Byte(RecordType::ClassWithId);
                I32(id);
                I32(firstId);
                // Writing members can nest further objects and grow layouts_, which invalidates
                // this loop's iterators and bindings. Hence firstId is used before this point and
                // the function returns straight after.
                for (const Member& member : object.members)
                    MemberValue(member.type, member.value);
                return;
            }
        }
        // Registered before the members are written, so a nested inline object of the same layout
        // can already refer to this id. The pointer stays valid because the graph is not changed.
        layouts_.emplace_back(&object, id);
        Byte(object.libraryId ? RecordType::ClassWithMembersAndTypes
                              : RecordType::SystemClassWithMembersAndTypes);
        I32(id);
        LengthPrefixed(object.name);
        I32(static_cast<int32_t>(object.members.size()));
        // The layout is stored in columns: all names, then all type bytes, then all extra type
        // data, with the values last.
        for (const Member& member : object.members)
            LengthPrefixed(member.name);
        for (const Member& member : object.members)
            Byte(static_cast<uint8_t>(member.type.binary));
        for (const Member& member : object.members)
            TypeInfo(member.type);
        if (object.libraryId) I32(*object.libraryId);
        for (const Member& member : object.members)
            MemberValue(member.type, member.value);
    }

    void WriteArray(int32_t id, const ArrayObject& array) {
        if (array.lengths.empty() || array.lengths.size() > 32) Fail("an array needs 1 to 32 ranks");
        uint64_t count = 1;
        for (int32_t length : array.lengths) {
            if (length < 0) Fail("negative array length");
            // Capping at 2^32 keeps the product from overflowing 64 bits, as the next length is
            // below 2^31. A later zero still brings the count to 0, and lengths 3 and 4 require 12
            // items.
            count = std::min<uint64_t>(count * static_cast<uint64_t>(length), uint64_t{1} << 32);
        }
        if (count != array.items.size()) Fail("array " + std::to_string(id) + " has items for other lengths");
        bool offset = array.shape == BinaryArrayType::SingleOffset ||
                      array.shape == BinaryArrayType::JaggedOffset ||
                      array.shape == BinaryArrayType::RectangularOffset;
        if (offset && array.lowerBounds.size() != array.lengths.size())
            Fail("array lower bounds do not match");
        LibraryOf(array.element);

        const MemberType& element = array.element;
        // Only a one-dimensional array without lower bounds can use the short records, which leave
        // out shape, rank and bounds.
        bool single = array.shape == BinaryArrayType::Single && array.lengths.size() == 1;
        if (single && element.binary == BinaryType::Primitive) {
            Byte(RecordType::ArraySinglePrimitive);
            I32(id);
            I32(array.lengths[0]);
            Byte(static_cast<uint8_t>(element.primitive));
        } else if (single && (element.binary == BinaryType::Object || element.binary == BinaryType::String)) {
            Byte(element.binary == BinaryType::Object ? RecordType::ArraySingleObject
                                                      : RecordType::ArraySingleString);
            I32(id);
            I32(array.lengths[0]);
        } else {
            Byte(RecordType::BinaryArray);
            I32(id);
            Byte(static_cast<uint8_t>(array.shape));
            I32(static_cast<int32_t>(array.lengths.size()));
            for (int32_t length : array.lengths)
                I32(length);
            if (offset) {
                for (int32_t bound : array.lowerBounds)
                    I32(bound);
            }
            Byte(static_cast<uint8_t>(element.binary));
            TypeInfo(element);
        }

        // Primitive elements are packed without records, so there is no way to mark a null and a
        // Null item fails.
        if (element.binary == BinaryType::Primitive) {
            for (const Value& item : array.items)
                MemberValue(element, item);
            return;
        }
        for (size_t i = 0; i < array.items.size();) {
            // A run of nulls is folded into one record. Three nulls between two strings become
            // ObjectNullMultiple256 with count 3; 255 is the most its byte holds, so 256 takes the
            // 32-bit form.
            size_t nulls = 0;
            while (i + nulls < array.items.size() && std::holds_alternative<Null>(array.items[i + nulls]))
                ++nulls;
            if (nulls == 0) {
                ValueRecord(element, array.items[i]);
                ++i;
                continue;
            }
            if (nulls == 1) {
                Byte(RecordType::ObjectNull);
            } else if (nulls < 256) {
                Byte(RecordType::ObjectNullMultiple256);
                Byte(static_cast<uint8_t>(nulls));
            } else {
                Byte(RecordType::ObjectNullMultiple);
                I32(static_cast<int32_t>(nulls));
            }
            i += nulls;
        }
    }

    // Does not consult written_; callers add the id first, or the object could be emitted twice.
    void WriteObject(int32_t id) {
        const Object& object = Find(id);
        if (const auto* cls = std::get_if<ClassObject>(&object)) {
            WriteClass(id, *cls);
        } else if (const auto* text = std::get_if<StringObject>(&object)) {
            Byte(RecordType::BinaryObjectString);
            I32(id);
            LengthPrefixed(text->value);
        } else {
            WriteArray(id, std::get<ArrayObject>(object));
        }
    }

    const Graph& graph_;
    std::vector<uint8_t> out_;
    std::set<int32_t> written_;  // written, or queued behind a MemberReference
    std::set<int32_t> librariesWritten_;
    // Ids whose reference is already in the output but whose record is still to come, written in
    // first-in, first-out order.
    std::deque<int32_t> queue_;
    std::vector<std::pair<const ClassObject*, int32_t>> layouts_;  // first object of each layout
    int depth_ = 0;
};

}  // namespace

// Gives the complete message or an error text; bytes produced before a failure are dropped with
// the Emitter.
Result<std::vector<uint8_t>> Write(const Graph& graph) {
    try {
        return Result<std::vector<uint8_t>>::Ok(Emitter(graph).Run());
    } catch (const WriteError& error) {
        return Result<std::vector<uint8_t>>::Fail(error.what());
    }
}

}  // namespace knot::nrbf
