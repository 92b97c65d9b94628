// The codec against streams built by hand from the format's byte-level facts.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "nrbf/Format.h"
#include "nrbf/List.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"
#include "tests/nrbf/ByteBuilder.h"

using namespace nrbf;

namespace {

// Checks an NRBF writer and reader against streams assembled by hand. Shapes describe the expected
// classes and arrays; the writer fills them through callbacks, and its output must equal the
// hand-built bytes. The same bytes go to the reader, either intact, so the values can be read back
// through the graph, or patched at a known offset, so that the error's offset and text can be
// checked. Type names, UTF-8 validation and the growable list are tested on their own at the end.
const std::string kUserLib = "UserLib, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kDemoLib = "DemoLib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// ---- a class with one int and a reference to its own kind -------------------------------------

struct NodeShape {
    // The next member points at the shape it belongs to, so the object must stay where it was
    // built; a copy would still point at the original.
    ClassShape node{"Demo.Node", false, false, {{"value"}, {"next", Slot::Object, &node}}};
};
const ClassShape& Node() {
    // A function-local static is built once and stays in place, which keeps the shape's pointer to
    // itself valid.
    static const NodeShape s;
    return s.node;
}

// Builds 142 bytes: a 17-byte header, a 68-byte library record, the class record from 85, its
// values from 136 and the end record at 141. The rejection tests patch these offsets by number, so
// a change in any name's length moves them.
std::vector<uint8_t> NodeStream() {
    ByteBuilder b;
    b.header().library(2, kDemoLib);
    b.u8({5}).i32(1).lps("Demo.Node").i32(2).lps("value").lps("next");
    b.u8({0, 4}).u8({8}).lps("Demo.Node").i32(2).i32(2);
    // The values follow the member order declared above: the int 42, a null reference for next,
    // then the end record.
    b.i32(42).u8({0x0A}).u8({0x0B});
    return b.bytes;
}

// ---- a graph shaped like the island save: lists of records with an enum -----------------------

struct WalkShapes {
    // Of the two flags after a name, the first is set on the list shapes, whose records have type
    // 4 and end without a library id. The second is set on this enum, whose record sits inline in
    // the slot of its owner.
    ClassShape kind{"MainSaveLoad+Kind", false, true, {{"value__"}}};
    ClassShape recA{"MainSaveLoad+RecA", false, false, {{"ID", Slot::String}, {"count"}, {"kind", Slot::Value, &kind}}};
    ClassShape recB{"MainSaveLoad+RecB", false, false, {{"ID", Slot::String}}};
    ArrayShape arrA{&recA, "MainSaveLoad+RecA[]"};
    ArrayShape arrB{&recB, "MainSaveLoad+RecB[]"};
    // The element type inside the generic name carries its full assembly name, so this string must
    // be built exactly as BuildWalk builds it for the byte comparison to hold.
    ClassShape listA{GenericTypeName("System.Collections.Generic.List`1", "MainSaveLoad+RecA", kUserLib),
                     true,
                     false,
                     {{"_items", Slot::Array, nullptr, &arrA}, {"_size"}, {"_version"}}};
    ClassShape listB{GenericTypeName("System.Collections.Generic.List`1", "MainSaveLoad+RecB", kUserLib),
                     true,
                     false,
                     {{"_items", Slot::Array, nullptr, &arrB}, {"_size"}, {"_version"}}};
    ClassShape root{"MainSaveLoad",
                    false,
                    false,
                    {{"SAVEVERSION"},
                     {"currentPlayerMoney"},
                     {"stackUpgradeLevel"},
                     {"speedUpgradeLevel"},
                     {"listA1", Slot::Object, &listA},
                     {"listNull", Slot::Object, &listB},
                     {"listB", Slot::Object, &listB},
                     {"listA2", Slot::Object, &listA}}};
};
const WalkShapes& W() {
    static const WalkShapes s;
    return s;
}

struct RecA {
    std::string ID;
    int32_t count;
    int32_t kind;
    // Lets whole vectors of records be compared in one expectation.
    bool operator==(const RecA&) const = default;
};
struct RecB {
    std::string ID;
};
struct Walk {
    // These fill the first four root members in shape order.
    int32_t ints[4] = {1, 26, 1, 1};
    List<RecA> a1;
    List<RecB> b;
    List<RecA> a2;
};

// Two adds give the first list a capacity of 4 and a version of 2, one add gives the last a
// capacity of 4 and a version of 1, and the untouched middle list keeps 0 for both. The expected
// arrays and null runs depend on these numbers.
Walk ExampleWalk() {
    Walk w;
    w.a1.Add({"a-1", 5, 0});
    w.a1.Add({"a-2", 6, 1});
    w.a2.Add({"a-3", 7, 2});
    return w;
}

void WriteRecA(GraphWriter& w, const void* p) {
    const auto& r = *static_cast<const RecA*>(p);
    w.String(r.ID);
    w.Int32(r.count);
    // The enum is written as a nested record in the slot itself, not as a reference, with its int
    // as the single member.
    w.Value(W().kind, &r.kind, [](GraphWriter& w, const void* p) { w.Int32(*static_cast<const int32_t*>(p)); });
}

// Writes the three list members in shape order: the items array, the count, the version. The
// array's length is the capacity, not the count, so spare slots are part of the stream.
void WriteListA(GraphWriter& w, const void* p) {
    const auto& l = *static_cast<const List<RecA>*>(p);
    w.Array(W().arrA, l.Capacity(), &l, [](GraphWriter& w, const void* p) {
        const auto& l = *static_cast<const List<RecA>*>(p);
        for (const auto& r : l) w.Object(W().recA, &r, WriteRecA);
        // Fills the spare slots so that elements and nulls add up to the declared length. With two
        // records in a capacity of 4 this is a run of two.
        w.Nulls(l.Capacity() - l.Count());
    });
    w.Int32(l.Count());
    w.Int32(l.Version());
}

// The example's list here is empty, so its array has length 0, the loop does nothing and a null
// run of 0 writes no bytes.
void WriteListB(GraphWriter& w, const void* p) {
    const auto& l = *static_cast<const List<RecB>*>(p);
    w.Array(W().arrB, l.Capacity(), &l, [](GraphWriter& w, const void* p) {
        const auto& l = *static_cast<const List<RecB>*>(p);
        for (const auto& r : l)
            w.Object(W().recB, &r, [](GraphWriter& w, const void* p) { w.String(static_cast<const RecB*>(p)->ID); });
        w.Nulls(l.Capacity() - l.Count());
    });
    w.Int32(l.Count());
    w.Int32(l.Version());
}

std::vector<uint8_t> WriteWalk(const Walk& walk) {
    std::vector<uint8_t> out;
    GraphWriter w(out, kUserLib);
    // The callback must supply one value per root member in shape order: four ints, then list,
    // null, list, list. The expected stream has only references in those list slots; the list
    // records follow after the root.
    w.WriteStream(W().root, &walk, [](GraphWriter& w, const void* p) {
        const auto& s = *static_cast<const Walk*>(p);
        for (int32_t v : s.ints) w.Int32(v);
        w.Object(W().listA, &s.a1, WriteListA);
        w.Null();
        w.Object(W().listB, &s.b, WriteListB);
        w.Object(W().listA, &s.a2, WriteListA);
    });
    return out;
}

// The record walk of the example graph, record for record; `marks` get the start of each record.
struct WalkStream {
    std::vector<uint8_t> bytes;
    // Offsets into the unpatched bytes, which tests use to aim their patches.
    std::map<std::string, size_t> marks;
};

// Builds the same graph in two spellings. Flavour B shortens the library name, gives the inline
// enum records positive ids and writes the two nulls of array 6 one by one. Flavour A is what the
// writer must produce; the reader must accept both.
WalkStream BuildWalk(bool flavourB) {
    const std::string lib = flavourB ? "UserLib" : kUserLib;
    const std::string listA = GenericTypeName("System.Collections.Generic.List`1", "MainSaveLoad+RecA", kUserLib);
    const std::string listB = GenericTypeName("System.Collections.Generic.List`1", "MainSaveLoad+RecB", kUserLib);
    WalkStream s;
    ByteBuilder b;
    auto mark = [&](const char* name) { s.marks[name] = b.size(); };
    auto twoNulls = [&] { flavourB ? b.u8({0x0A, 0x0A}) : b.u8({0x0D, 2}); };
    // Negates the ids of inline enum records in flavour A. The later enum records name the first
    // one as their metadata, so that reference takes the same sign.
    const int sign = flavourB ? 1 : -1;

    b.header().library(2, lib);
    mark("root");
    b.u8({5}).i32(1).lps("MainSaveLoad").i32(8);
    for (auto n : {"SAVEVERSION", "currentPlayerMoney", "stackUpgradeLevel", "speedUpgradeLevel", "listA1",
                   "listNull", "listB", "listA2"})
        b.lps(n);
    // First one type byte per member, then the extra details of each in the same order: four
    // primitive codes, four class names. The class's own library id closes the record.
    b.u8({0, 0, 0, 0, 3, 3, 3, 3}).u8({8, 8, 8, 8}).lps(listA).lps(listB).lps(listB).lps(listA).i32(2);
    mark("rootValues");
    // The ints take 16 bytes, so the first list reference starts at offset 16 here and its id at
    // 17. The null has no id, so the next two references are 4 and 5.
    b.i32(1).i32(26).i32(1).i32(1).u8({9}).i32(3).u8({0x0A}).u8({9}).i32(4).u8({9}).i32(5);
    auto listRecord = [&](int32_t id, const std::string& name, const char* element) {
        // Unlike the type 5 records, this one ends after the member details; the 2 in it belongs
        // to the element type of the items array.
        b.u8({4}).i32(id).lps(name).i32(3).lps("_items").lps("_size").lps("_version");
        b.u8({4, 0, 0}).lps(element).i32(2).u8({8, 8});
    };
    mark("list3");
    listRecord(3, listA, "MainSaveLoad+RecA[]");
    mark("list3Values");
    b.u8({9}).i32(6).i32(2).i32(2);
    mark("list4");
    listRecord(4, listB, "MainSaveLoad+RecB[]");
    b.u8({9}).i32(7).i32(0).i32(0);
    mark("list5");
    // Record type 1 repeats no names or types: it gives its own id 5, then id 3, whose layout it
    // reuses, and goes straight to the values.
    b.u8({1}).i32(5).i32(3).u8({9}).i32(8).i32(1).i32(1);
    auto arrayRecord = [&](int32_t id, int32_t length, const char* element) {
        // After the id come the array kind at byte 5, the rank at 6, the length at 10, the element
        // type at 14 and its name's text at 16. For a 17-character element name the slots start at
        // 37.
        b.u8({7}).i32(id).u8({0}).i32(1).i32(length).u8({4}).lps(element).i32(2);
    };
    mark("array6");
    arrayRecord(6, 4, "MainSaveLoad+RecA");
    mark("array6Slots");
    b.u8({9}).i32(9).u8({9}).i32(10);
    mark("array6Nulls");
    twoNulls();
    mark("array7");
    arrayRecord(7, 0, "MainSaveLoad+RecB");
    mark("array8");
    arrayRecord(8, 4, "MainSaveLoad+RecA");
    // One record in a capacity of 4 leaves three spare slots, written as a single run in both
    // flavours.
    b.u8({9}).i32(11).u8({0x0D, 3});
    mark("element9");
    b.u8({5}).i32(9).lps("MainSaveLoad+RecA").i32(3).lps("ID").lps("count").lps("kind");
    b.u8({1, 0, 4}).u8({8}).lps("MainSaveLoad+Kind").i32(2).i32(2);
    mark("element9Values");
    b.u8({6}).i32(12).lps("a-1").i32(5);
    // The enum's full layout appears just here, inside the first record's third member; later enum
    // values point back to it.
    b.u8({5}).i32(sign * 13).lps("MainSaveLoad+Kind").i32(1).lps("value__").u8({0, 8}).i32(2).i32(0);
    mark("element10");
    // Type byte, id and metadata id take 9 bytes, so the string record for the ID begins 9 bytes
    // after this mark.
    b.u8({1}).i32(10).i32(9).u8({6}).i32(14).lps("a-2").i32(6);
    mark("element10Kind");
    b.u8({1}).i32(sign * 15).i32(sign * 13).i32(1);
    mark("element11");
    b.u8({1}).i32(11).i32(9).u8({6}).i32(16).lps("a-3").i32(7).u8({1}).i32(sign * 17).i32(sign * 13).i32(2);
    mark("end");
    b.u8({0x0B});
    s.bytes = b.bytes;
    return s;
}

// Turns a list object back into plain records through member positions: 0 is the items array and 1
// the size. Within a record, 0 is the ID, 1 the count and 2 the enum, whose number is one object
// further down.
std::vector<RecA> ReadRecords(const Graph& g, Graph::Value list) {
    std::vector<RecA> out;
    const auto& l = g.object(list);
    const auto& arr = g.object(g.member(l, 0));
    const int32_t size = g.member(l, 1).v;
    for (const auto& slot : g.slots(arr)) {
        // Slots at or beyond the list's size are spare capacity. Stopping at the first one relies
        // on slots coming in rising index order.
        if (slot.index >= size) break;
        const auto& o = g.object(slot.value);
        out.push_back({std::string(g.text(g.object(g.member(o, 0)))), g.member(o, 1).v,
                       g.member(g.object(g.member(o, 2)), 0).v});
    }
    return out;
}

// Replaces a span and returns the changed copy. A replace of 0 inserts and an empty replacement
// deletes. Offsets before the patch still hold afterwards, while those behind it shift unless both
// lengths match.
std::vector<uint8_t> Patch(std::vector<uint8_t> v, size_t at, size_t replace, std::vector<uint8_t> with) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at), v.begin() + static_cast<std::ptrdiff_t>(at + replace));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), with.begin(), with.end());
    return v;
}

std::vector<uint8_t> I32(int32_t v) { return ByteBuilder().i32(v).bytes; }
std::vector<uint8_t> Str(std::string_view s) { return {s.begin(), s.end()}; }

struct Rejection {
    const char* name;
    std::vector<uint8_t> bytes;
    // Where the reader must report the fault, counted in the patched bytes.
    size_t offset;
    const char* message;
};

// Needs both the exact offset and a fragment of the message, so a stream refused for another
// reason still fails the test. The trace names the case in the output.
void ExpectRejected(const Rejection& c, const ClassShape& root) {
    SCOPED_TRACE(c.name);
    try {
        Read(c.bytes, root);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.offset(), c.offset) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

}  // namespace

// ---- writing ----------------------------------------------------------------------------------

TEST(NrbfWriter, ClassWithIntAndNullReferenceIsTheDocumentedStream) {
    struct N {
        int32_t value;
    } n{42};
    std::vector<uint8_t> out;
    GraphWriter w(out, kDemoLib);
    w.WriteStream(Node(), &n, [](GraphWriter& w, const void* p) {
        w.Int32(static_cast<const N*>(p)->value);
        // A null object needs no callback, because the slot becomes a single null byte.
        w.Object(Node(), nullptr, nullptr);
    });
    EXPECT_EQ(out.size(), 142u);
    EXPECT_EQ(Hex(out), Hex(NodeStream()));
}

TEST(NrbfWriter, ListGraphMatchesTheRecordWalkByteForByte) {
    const WalkStream expected = BuildWalk(false);
    // The hand-built walk itself sits where the format's worked example puts each record.
    const std::map<std::string, size_t> documented = {
        {"root", 0x55},         {"rootValues", 0x2b7}, {"list3", 0x2d7},    {"list3Values", 0x38a},
        {"list4", 0x397},       {"list5", 0x457},      {"array6", 0x46d},   {"array7", 0x49e},
        {"array8", 0x4c3},      {"element9", 0x4ef},   {"element9Values", 0x536}, {"element10", 0x570},
        {"element11", 0x593},   {"end", 0x5b6}};
    // Checks the hand-built stream against fixed offsets first, so a slip in the builder shows up
    // apart from a fault in the writer.
    for (const auto& [name, at] : documented) EXPECT_EQ(expected.marks.at(name), at) << name;
    EXPECT_EQ(Hex(WriteWalk(ExampleWalk())), Hex(expected.bytes));
}

TEST(NrbfWriter, NullRunsAreCoalescedAsTheRuntimeWriterDoes) {
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>> cases = {
        {0, {}}, {1, {0x0A}}, {2, {0x0D, 2}}, {255, {0x0D, 0xFF}}, {256, {0x0E, 0, 1, 0, 0}}};
    // The cases sit on the borders between encodings: nothing for 0, a plain null for 1, a
    // one-byte count from 2 to 255, and a four-byte count from 256.
    for (const auto& [n, bytes] : cases) {
        std::vector<uint8_t> out;
        GraphWriter(out, kUserLib).Nulls(n);
        EXPECT_EQ(out, bytes) << n;
    }
}

TEST(NrbfWriter, LongNamesGetMultiByteLengthPrefixes) {
    const std::string longName(200, 'x');
    const ClassShape shape{longName, false, false, {{std::string(300, 'm')}}};
    std::vector<uint8_t> out;
    GraphWriter w(out, kUserLib);
    int32_t v = 7;
    w.WriteStream(shape, &v, [](GraphWriter& w, const void* p) { w.Int32(*static_cast<const int32_t*>(p)); });
    // Adds up the 17-byte header, the library record with its one-byte length prefix, then the
    // class record's type byte and id.
    const size_t nameAt = 17 + 1 + 4 + 1 + kUserLib.size() + 1 + 4;
    // 200 is 1 * 128 + 72, so the low group 0x48 gets the continuation bit and becomes 0xC8,
    // followed by 0x01.
    EXPECT_EQ(out[nameAt], 0xC8);
    EXPECT_EQ(out[nameAt + 1], 0x01);
    // Skips the two prefix bytes, the 200-character name and the member count. There 300 is 2 *
    // 128 + 44, giving 0xAC and 0x02.
    const size_t memberAt = nameAt + 2 + 200 + 4;
    EXPECT_EQ(out[memberAt], 0xAC);
    EXPECT_EQ(out[memberAt + 1], 0x02);
    const Graph g = Read(out, shape);
    EXPECT_EQ(g.member(g.root(), 0).v, 7);
}

// ---- reading ----------------------------------------------------------------------------------

TEST(NrbfReader, ReadsBothWriterFlavoursToTheSameGraph) {
    for (bool flavourB : {false, true}) {
        SCOPED_TRACE(flavourB ? "flavour B" : "flavour A");
        const Graph g = Read(BuildWalk(flavourB).bytes, W().root);
        const auto& root = g.root();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g.member(root, i).v, ExampleWalk().ints[i]);
        EXPECT_EQ(ReadRecords(g, g.member(root, 4)), (std::vector<RecA>{{"a-1", 5, 0}, {"a-2", 6, 1}}));
        EXPECT_EQ(g.member(root, 5).kind, Graph::Kind::Null);
        const auto& listB = g.object(g.member(root, 6));
        EXPECT_EQ(g.object(g.member(listB, 0)).length, 0);
        EXPECT_EQ(ReadRecords(g, g.member(root, 7)), (std::vector<RecA>{{"a-3", 7, 2}}));
        // The length is the list's capacity of 4, although only two records came back above.
        EXPECT_EQ(g.object(g.member(g.object(g.member(root, 4)), 0)).length, 4);
    }
}

TEST(NrbfReader, StopsAtTheEndRecordAndIgnoresTrailingBytes) {
    auto bytes = NodeStream();
    // The extra bytes include another end marker; reading must already have finished at the first
    // one.
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0x05, 0x00, 0x0B});
    const Graph g = Read(bytes, Node());
    EXPECT_EQ(g.member(g.root(), 0).v, 42);
}

TEST(NrbfReader, AcceptsReferencesToEarlierStringsAndCycles) {
    // a-2's ID refers back to a-1's string object (id 12).
    WalkStream s = BuildWalk(false);
    const size_t at = s.marks["element10"] + 9;
    // The nine-byte string record, made of type, id, length and three characters, gives way to a
    // five-byte reference to id 12.
    auto bytes = Patch(s.bytes, at, 1 + 4 + 1 + 3, {0x09, 12, 0, 0, 0});
    const Graph g = Read(bytes, W().root);
    EXPECT_EQ(ReadRecords(g, g.member(g.root(), 4))[1].ID, "a-1");

    // Byte 140 is the null in next; the replacement refers to object 1, which is the node itself.
    const Graph cyclic = Read(Patch(NodeStream(), 140, 1, {0x09, 1, 0, 0, 0}), Node());
    EXPECT_EQ(cyclic.object(cyclic.member(cyclic.root(), 1)).id, 1);
}

TEST(NrbfReader, RejectsWhatTheNodeShapeDoesNotAllow) {
    const auto ok = NodeStream();
    // Offsets in the stream: header 0, library 17, class record 85 (name 90, count 100, member
    // names 104, types 115, infos 117, library id 132), values 136, end 141.
    const std::vector<Rejection> cases = {
        {"not a stream", Patch(ok, 0, 1, {1}), 0, "not an NRBF stream"},
        {"root id zero", Patch(ok, 1, 4, I32(0)), 1, "root id 0"},
        {"format version", Patch(ok, 9, 4, I32(2)), 9, "format version 2.0"},
        {"library id zero", Patch(ok, 18, 4, I32(0)), 18, "library id 0"},
        {"library defined twice", Patch(ok, 85, 0, {0x0C, 2, 0, 0, 0, 0}), 86, "library id 2 defined twice"},
        {"unexpected class", Patch(ok, 91, 9, Str("Demo.Nodf")), 90, "unexpected class 'Demo.Nodf'"},
        {"object id zero", Patch(ok, 86, 4, I32(0)), 86, "object id 0"},
        {"negative top-level id", Patch(ok, 86, 4, I32(-1)), 86, "negative"},
        {"member count", Patch(ok, 100, 4, I32(3)), 100, "has 3 members, expected 2"},
        {"huge member count", Patch(ok, 100, 4, I32(0x7FFFFFFF)), 100, "members, expected 2"},
        {"member name", Patch(ok, 105, 5, Str("vxlue")), 104, "member 'vxlue' where 'value' was expected"},
        {"binary type", Patch(ok, 115, 1, {1}), 115, "binary type 1, expected 0"},
        {"primitive type", Patch(ok, 117, 1, {9}), 117, "primitive type 9"},
        {"member class", Patch(ok, 119, 9, Str("Demo.Nodf")), 118, "has type 'Demo.Nodf'"},
        {"unknown library", Patch(ok, 132, 4, I32(3)), 132, "library id 3 has no earlier library record"},
        {"null run as member", Patch(ok, 140, 1, {0x0D, 2}), 140, "cannot hold record type 13"},
        {"undefined reference", Patch(ok, 140, 1, {0x09, 5, 0, 0, 0}), 140, "object 5 is referenced but never defined"},
        {"reference to a library", Patch(ok, 140, 1, {0x09, 2, 0, 0, 0}), 140, "never defined"},
        {"unknown record", Patch(ok, 141, 1, {0x12}), 141, "record type 18"},
        {"string between objects", Patch(ok, 141, 0, {0x06, 3, 0, 0, 0, 1, 'x'}), 141, "record type 6 (string)"},
        {"object defined twice", Patch(ok, 141, 0, {0x01, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0x0A}), 141,
         "object id 1 defined twice"},
        // Ids this sparse are matched by sorting, not by a table: the duplicate must be caught there too.
        {"sparse id defined twice",
         Patch(ok, 141, 0,
               {0x01, 0x40, 0x42, 0x0F, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0x0A, 0x01, 0x40, 0x42, 0x0F, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0x0A}),
         155, "object id 1000000 defined twice (first at byte 141)"},
        {"unknown metadata", Patch(ok, 141, 0, {0x01, 3, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0, 0x0A}), 146, "metadata id 9"},
        {"no end record", Patch(ok, 141, 1, {}), 141, "without the end-of-message record"},
        {"length prefix of six bytes", Patch(ok, 90, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 90, "length prefix"},
        {"string past the end", Patch(ok, 90, 1, {0x7F}), 90, "runs past the end"},
        {"invalid UTF-8", Patch(ok, 91, 2, {0xC3, 0x28}), 90, "UTF-8"},
        {"root never defined", Patch(ok, 1, 4, I32(4)), 1, "object 4 is referenced but never defined"},
    };
    // All cases are read with the node shape, so a refusal comes from the patch alone.
    for (const auto& c : cases) ExpectRejected(c, Node());
}

TEST(NrbfReader, RejectsWhatTheListShapesDoNotAllow) {
    const WalkStream s = BuildWalk(false);
    const auto& ok = s.bytes;
    const size_t a6 = s.marks.at("array6");
    const size_t nulls = s.marks.at("array6Nulls");
    // The enum record here is 13 bytes long: type, id, metadata id and value. Its case swaps in a
    // reference plus the value, also well-formed bytes but not allowed in an inline slot.
    const size_t kind10 = s.marks.at("element10Kind");
    // The a6 offsets count from the start of array 6's record. Redirected references are reported
    // at the reference itself, because that slot is what the target fails to match.
    const std::vector<Rejection> cases = {
        {"array kind", Patch(ok, a6 + 5, 1, {1}), a6 + 5, "array kind 1"},
        {"array rank", Patch(ok, a6 + 6, 4, I32(2)), a6 + 6, "array rank 2, expected 1"},
        {"array length", Patch(ok, a6 + 10, 4, I32(0x7FFFFFFF)), a6 + 10, "array length"},
        {"array element", Patch(ok, a6 + 16, 17, Str("MainSaveLoad+RecC")), a6 + 14, "unexpected array of"},
        {"null run past the array", Patch(ok, nulls, 2, {0x0D, 3}), nulls, "null run of 3 with 2 slots left"},
        {"empty null run", Patch(ok, nulls, 2, {0x0D, 0}), nulls, "null run of 0"},
        {"string in an array slot", Patch(ok, a6 + 37, 5, {0x06, 30, 0, 0, 0, 0}), a6 + 37,
         "array slot 0 cannot hold record type 6"},
        {"enum by reference", Patch(ok, kind10, 13, {0x09, 9, 0, 0, 0, 1, 0, 0, 0}), kind10, "needs an inline"},
        {"items of the wrong kind", Patch(ok, s.marks.at("list3Values") + 1, 4, I32(7)),
         s.marks.at("list3Values"), "not an array of 'MainSaveLoad+RecA'"},
        {"list member refers to a record", Patch(ok, s.marks.at("rootValues") + 17, 4, I32(9)),
         s.marks.at("rootValues") + 16, "which is not 'System.Collections.Generic.List`1"},
    };
    for (const auto& c : cases) ExpectRejected(c, W().root);
}

TEST(NrbfReader, EveryTruncationIsAnErrorNotACrash) {
    for (const auto& bytes : {NodeStream(), BuildWalk(false).bytes, BuildWalk(true).bytes}) {
        // Tries every proper prefix, from no bytes up to everything but the final end record.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            try {
                // The node stream is told apart by its length of 142; both walk streams are longer
                // and use the other root shape.
                Read(cut, bytes.size() == NodeStream().size() ? Node() : W().root);
                ADD_FAILURE() << "prefix of " << n << " bytes accepted";
            } catch (const Error& e) {
                // An error may point at the cut itself, but not beyond the bytes that were given.
                EXPECT_LE(e.offset(), n);
            }
        }
    }
}

TEST(NrbfReader, DeclaredLengthsDoNotAllocate) {
    // An empty list's array claims two billion slots, all in one null run: nothing is stored for them.
    const WalkStream s = BuildWalk(false);
    const size_t a7 = s.marks.at("array7");
    // Overwrites four bytes with four, so the mark for array 8 still holds for the insertion that
    // follows.
    auto bytes = Patch(s.bytes, a7 + 10, 4, I32(2000000000));
    // The count bytes are 0x77359400 in little-endian order, which is 2000000000 and so fills the
    // enlarged array exactly.
    bytes = Patch(bytes, s.marks.at("array8"), 0, {0x0E, 0, 0x94, 0x35, 0x77});
    const Graph g = Read(bytes, W().root);
    const auto& arr = g.object(g.member(g.object(g.member(g.root(), 6)), 0));
    EXPECT_EQ(arr.length, 2000000000);
    EXPECT_TRUE(g.slots(arr).empty());
}

TEST(NrbfReader, InlineRecordsNestOnlySoDeep) {
    struct DeepShapes {
        // The shape contains itself as an inline value, so the shape alone sets no end to the
        // nesting and a depth limit in the reader has to.
        ClassShape deep{"Deep", false, true, {{"inner", Slot::Value, &deep}}};
        ClassShape holder{"Holder", false, false, {{"d", Slot::Value, &deep}}};
    };
    static const DeepShapes s;
    ByteBuilder b;
    b.header().library(2, "L");
    b.u8({5}).i32(1).lps("Holder").i32(1).lps("d").u8({4}).lps("Deep").i32(2).i32(2);
    // The first inline record carries the layout under id -3, which the records in the loop reuse.
    b.u8({5}).i32(-3).lps("Deep").i32(1).lps("inner").u8({4}).lps("Deep").i32(2).i32(2);
    size_t deepest = 0;
    for (int i = 0; i < 20; ++i) {
        deepest = b.size();
        // Ids run from -4 down to -23. Each record stands in the inner slot of the one before,
        // which makes 20 further levels.
        b.u8({1}).i32(-4 - i).i32(-3);
    }
    b.u8({0x0B});
    try {
        Read(b.bytes, s.holder);
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("nest deeper than 8"), std::string::npos) << e.what();
        // The refusal has to come before the innermost record is reached, not after the whole
        // chain has been read.
        EXPECT_LT(e.offset(), deepest);
    }
}

// ---- names, strings, lists ----------------------------------------------------------------------

TEST(NrbfTypeNames, AssemblyQualifiersAreIgnored) {
    // Each type argument keeps its name and loses what follows the comma, at every nesting level.
    // The commas between arguments and in array ranks such as [,] must stay.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"System.Collections.Generic.List`1[[A+B, Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]",
         "System.Collections.Generic.List`1[[A+B]]"},
        {"System.Collections.Generic.List`1[[A+B, Lib]]", "System.Collections.Generic.List`1[[A+B]]"},
        {"Dictionary`2[[K, L1],[V, L2, Version=2.0.0.0]]", "Dictionary`2[[K],[V]]"},
        {"List`1[[List`1[[X, L]], mscorlib]]", "List`1[[List`1[[X]]]]"},
        {"MainSaveLoad+IgloReferences[]", "MainSaveLoad+IgloReferences[]"},
        {"Grid[,]", "Grid[,]"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TypeNameWithoutAssemblies(in), out) << in;
    // The full and the short assembly name count as the same type, while a different element type
    // does not.
    EXPECT_TRUE(SameTypeName(GenericTypeName("List`1", "A", kUserLib), GenericTypeName("List`1", "A", "UserLib")));
    EXPECT_FALSE(SameTypeName(GenericTypeName("List`1", "A", kUserLib), GenericTypeName("List`1", "B", kUserLib)));
}

TEST(NrbfStrings, Utf8IsValidatedStrictly) {
    // The refused inputs cover overlong forms, a surrogate, a code point above the Unicode range,
    // a stray continuation byte, a sequence cut short and a byte that UTF-8 does not use.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plain", true},           {"\xC3\xA9", true},          {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true}, {"\xC0\x80", false},         {"\xE0\x80\x80", false},
        {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false}, {"\x80", false},
        {"\xE2\x82", false},        {"\xFF", false},
    };
    for (const auto& [s, valid] : cases) EXPECT_EQ(IsValidUtf8(s), valid) << Hex({s.begin(), s.end()});
}

TEST(NrbfList, GrowsAndCountsChangesLikeTheRuntimeList) {
    List<int> l;
    EXPECT_EQ(l.Capacity(), 0);
    // Pairs of count and expected capacity: the first add gives 4, the fifth 8 and the ninth 16.
    // The adds accumulate across the pairs.
    const std::vector<std::pair<int32_t, int32_t>> afterAdd = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {9, 16}};
    int added = 0;
    for (const auto& [count, capacity] : afterAdd) {
        while (added < count) l.Add(added++);
        EXPECT_EQ(l.Capacity(), capacity) << count;
        EXPECT_EQ(l.Version(), count);
    }
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Capacity(), 16);
    // Nine adds and the clear make ten changes; clearing empties the list but keeps its capacity.
    EXPECT_EQ(l.Version(), 10);
}
