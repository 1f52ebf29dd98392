/*
 * Exercises the NRBF reader and writer directly on Graph values, below the level of the save
 * records. One hand-built graph goes through Write and Read and must come back equal, and a second
 * Write of the result must give the same bytes. The same graph, damaged in one place per case,
 * must make Write fail with a matching message. Streams assembled with NrbfBytes cover what the
 * writer does not supply: record forms of other writers, and input that passes the reader's limits
 * on depth, memory and object count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "save/NrbfBytes.h"
#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"

namespace knot::nrbf {
namespace {

using test::NrbfBytes;

// The value must hold a primitive, because the result of PrimitiveTypeOf is dereferenced at once.
// Braced initializers run left to right, so the type is taken from value before value is moved
// from.
Member Prim(std::string name, Value value) {
    return {std::move(name), MemberType::OfPrimitive(*PrimitiveTypeOf(value)), std::move(value)};
}
Member Obj(std::string name, Value value, MemberType type = {}) {
    return {std::move(name), type, std::move(value)};
}

// Makes a one-dimensional array whose single length is the item count. Callers that change the
// shape or add items afterwards must set lengths again, since Write refuses an array whose items
// do not match its lengths.
ArrayObject Array(MemberType element, std::vector<Value> items) {
    ArrayObject array;
    array.lengths = {static_cast<int32_t>(items.size())};
    array.element = std::move(element);
    array.items = std::move(items);
    return array;
}

// A graph that uses every value kind and every array form the writer has.
Graph EveryForm() {
    Graph graph;
    graph.rootId = 1;
    graph.libraries = {{2, "Lib, Version=1.0.0.0"}, {3, "Other"}};

    ClassObject root;
    root.name = "Root";
    root.libraryId = 2;
    // The order matters beyond this graph: WriterRefusesInconsistentGraphs damages members by
    // index and expects the Boolean b at 0 and the string member text at 15, so new members belong
    // at the end.
    root.members = {
        Prim("b", true),
        Prim("u8", uint8_t{200}),
        Prim("c", char16_t{u'\u20ac'}),
        Prim("dec", Decimal{"-12.50"}),
        Prim("d", -0.25),
        Prim("i16", int16_t{-300}),
        Prim("i32", int32_t{-70000}),
        Prim("i64", int64_t{-1} << 40),
        Prim("i8", int8_t{-7}),
        Prim("f", 1.5f),
        Prim("ts", TimeSpan{123456789}),
        Prim("dt", DateTime{0x8000000000000001ull}),
        Prim("u16", uint16_t{65535}),
        Prim("u32", uint32_t{4000000000u}),
        Prim("u64", uint64_t{1} << 63),
        Obj("text", ObjectRef{10}, MemberType::OfString()),
        Obj("again", ObjectRef{10}, MemberType::OfString()),  // the same string: a MemberReference
        Obj("none", Null{}, MemberType::OfString()),
        Obj("boxed", int64_t{5}),
        Obj("point", ObjectRef{-11}, MemberType::OfClass("Point", 3)),
        Obj("self", ObjectRef{1}, MemberType::OfClass("Root", 2)),
        Obj("ints", ObjectRef{20}, {BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0}),
        Obj("objects", ObjectRef{21}, {BinaryType::ObjectArray, PrimitiveType::Int32, {}, 0}),
        Obj("strings", ObjectRef{22}, {BinaryType::StringArray, PrimitiveType::Int32, {}, 0}),
        Obj("grid", ObjectRef{23}),
        Obj("jagged", ObjectRef{24}),
        Obj("offset", ObjectRef{25}),
        Obj("children", ObjectRef{26}, MemberType::OfClass("Child[]", 2)),
    };
    graph.objects[1] = root;
    graph.objects[10] = StringObject{"h\xc3\xa9llo"};

    ClassObject point;
    point.name = "Point";
    point.libraryId = 3;
    point.members = {Prim("x", 1.0f), Prim("y", 2.0f)};
    point.inlineValue = true;
    graph.objects[-11] = point;
    point.members = {Prim("x", 3.0f), Prim("y", 4.0f)};
    graph.objects[-12] = point;  // same layout: ClassWithId

    graph.objects[20] = Array(MemberType::OfPrimitive(PrimitiveType::Int32), {1, 2, 3});
    // Slots 0, 2 and 4 hold values, so the nulls fall into runs of 1 (slot 1), 1 (slot 3) and 295
    // (slots 5 to 299). The last is longer than the 255 that a one-byte run count can express.
    std::vector<Value> objects(300, Null{});
    objects[0] = ObjectRef{-12};
    objects[2] = int32_t{9};
    objects[4] = ObjectRef{10};
    objects[7] = Null{};
    graph.objects[21] = Array({}, objects);  // null runs of 1, 2 and 292
    graph.objects[22] = Array(MemberType::OfString(), {ObjectRef{30}, Null{}, ObjectRef{10}});
    graph.objects[30] = StringObject{""};

    ArrayObject grid = Array(MemberType::OfPrimitive(PrimitiveType::Int16), {});
    grid.shape = BinaryArrayType::Rectangular;
    // Replaces the length 0 that Array took from the empty item list. Items are stored flat, so 2
    // by 3 needs the six values pushed below.
    grid.lengths = {2, 3};
    for (int16_t i = 0; i < 6; ++i)
        grid.items.push_back(i);
    graph.objects[23] = grid;

    ArrayObject jagged =
        Array({BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0}, {ObjectRef{20}, Null{}});
    jagged.shape = BinaryArrayType::Jagged;
    graph.objects[24] = jagged;

    ArrayObject offset = Array(MemberType::OfPrimitive(PrimitiveType::Boolean), {true, false});
    offset.shape = BinaryArrayType::SingleOffset;
    offset.lowerBounds = {5};
    graph.objects[25] = offset;

    ClassObject child;
    child.name = "Child";
    child.libraryId = 2;
    // Points back to the root, which closes a cycle: root, children, child, root. Reader and
    // writer have to go by ids and cannot follow references until they run out.
    child.members = {Obj("parent", ObjectRef{1}, MemberType::OfClass("Root", 2))};
    graph.objects[27] = child;
    graph.objects[28] = child;
    graph.objects[26] = Array(MemberType::OfClass("Child", 2), {ObjectRef{27}, ObjectRef{28}, Null{}});
    return graph;
}

TEST(Nrbf, GraphRoundTrip) {
    Graph graph = EveryForm();
    auto bytes = Write(graph);
    ASSERT_TRUE(bytes) << bytes.error();
    auto read = Read(bytes.value());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().libraries, graph.libraries);
    // Comparing object by object first names the id that differs; the whole-graph comparison
    // afterwards also catches a wrong rootId or extra objects.
    for (const auto& [id, object] : graph.objects) {
        ASSERT_TRUE(read.value().objects.contains(id)) << id;
        EXPECT_TRUE(read.value().objects.at(id) == object) << "object " << id << " differs";
    }
    EXPECT_EQ(read.value(), graph);

    // Writing what was read gives the same bytes.
    auto again = Write(read.value());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again.value(), bytes.value());
}

// Record forms the writer never uses but other writers do: untyped class
// records, a boxed primitive, a library declared in the middle of member
// values, ArraySingleObject with ObjectNullMultiple.
TEST(Nrbf, ReadsUntypedRecordsAndInlineLibraries) {
    NrbfBytes b;
    b.header();
    // Record 2 carries member names but no types, so the reader has to learn each value's kind
    // from the record that follows.
    b.u8(2).i32(1).str("System.Tuple").i32(3).str("a").str("b").str("c");
    b.u8(8).u8(8).i32(42);  // a: MemberPrimitiveTyped Int32
    b.library(4, "Late").u8(3).i32(2).str("Thing").i32(1).str("v").i32(4).u8(10);  // b: ClassWithMembers
    b.u8(9).i32(5);                                                                // c: a forward reference
    // Array 5 has three slots: a null run of 2 fills slots 0 and 1, and a ClassWithId record fills
    // slot 2. That record is object 6 with the layout of object 2, and its one member v holds
    // string 7.
    b.u8(16).i32(5).i32(3).u8(14).i32(2).u8(1).i32(6).i32(2).u8(6).i32(7).str("x");
    b.end();
    auto read = Read(b.data);
    ASSERT_TRUE(read) << read.error();
    const Graph& graph = read.value();
    const ClassObject* root = graph.FindClass(1);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->libraryId.has_value());
    EXPECT_EQ(root->Find("a")->value, Value(int32_t{42}));
    const ClassObject* thing = graph.FindClass(2);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->libraryId, 4);
    EXPECT_TRUE(thing->inlineValue);
    const ArrayObject* array = graph.FindArray(5);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->items.size(), 3u);
    EXPECT_EQ(array->items[0], Value(Null{}));
    EXPECT_EQ(array->items[2], Value(ObjectRef{6}));
    const ClassObject* reused = graph.FindClass(6);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->name, "Thing");
    EXPECT_EQ(reused->Find("v")->value, Value(ObjectRef{7}));
    EXPECT_EQ(graph.FindString(7)->value, "x");
}

TEST(Nrbf, ReaderLimits) {
    // Inline objects nested deeper than the limit.
    NrbfBytes deep;
    deep.header();
    // Each Box has one Object member whose value is the next Box record, so nesting reaches 100
    // levels; the null after the loop closes the innermost one.
    for (int i = 1; i <= 100; ++i)
        deep.u8(4).i32(i).str("Box").i32(1).str("next").u8(2);
    deep.u8(10).end();
    auto nested = Read(deep.data);
    ASSERT_FALSE(nested);
    EXPECT_NE(nested.error().find("nest deeper"), std::string::npos) << nested.error();
    EXPECT_TRUE(Read(deep.data, {.maxDepth = 200}));

    // Reused metadata copied over and over must not grow past the memory bound.
    NrbfBytes wide;
    wide.header();
    wide.u8(4).i32(1).str("Wide").i32(1).str(std::string(10000, 'm')).u8(0).u8(2).u8(0);
    // Each of these 1998 records takes 10 bytes but expands to a member with the 10000-byte name.
    // About 30 KB of input would become about 20 MB of names, so the bound has to count copied
    // metadata and not just bytes read.
    for (int i = 2; i < 2000; ++i)
        wide.u8(1).i32(i).i32(1).u8(0);
    wide.end();
    auto copies = Read(wide.data);
    ASSERT_FALSE(copies);
    EXPECT_NE(copies.error().find("outgrows"), std::string::npos) << copies.error();

    NrbfBytes many;
    many.header();
    for (int i = 1; i <= 20; ++i)
        many.u8(6).i32(i).str("s");
    many.end();
    // The limit is inclusive: 20 objects pass at 20 and fail at 19.
    EXPECT_TRUE(Read(many.data, {.maxObjects = 20}));
    EXPECT_FALSE(Read(many.data, {.maxObjects = 19}));
}

TEST(Nrbf, WriterRefusesInconsistentGraphs) {
    struct Case {
        const char* name;
        std::function<void(Graph&)> damage;
        const char* error;
    };
    auto root = [](Graph& g) -> ClassObject& { return std::get<ClassObject>(g.objects.at(1)); };
    // Each case breaks one rule in an otherwise valid graph, so the message can be tied to that
    // rule. Dropping library 3 hits Point, and a length of 4 no longer matches the three items of
    // array 20.
    const std::vector<Case> cases = {
        {"missing root", [](Graph& g) { g.rootId = 99; }, "object 99"},
        {"missing object", [&](Graph& g) { root(g).members.push_back(Obj("x", ObjectRef{98})); },
         "object 98"},
        {"missing library", [](Graph& g) { g.libraries.erase(3); }, "library 3"},
        {"primitive of another type", [&](Graph& g) { root(g).members[0].value = int32_t{1}; },
         "primitive type"},
        {"class in a string member", [&](Graph& g) { root(g).members[15].value = ObjectRef{1}; },
         "not a string"},
        {"items for other lengths", [](Graph& g) { std::get<ArrayObject>(g.objects.at(20)).lengths = {4}; },
         "other lengths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph = EveryForm();
        c.damage(graph);
        auto bytes = Write(graph);
        ASSERT_FALSE(bytes);
        EXPECT_NE(bytes.error().find(c.error), std::string::npos) << bytes.error();
    }
}

}  // namespace
}  // namespace knot::nrbf
