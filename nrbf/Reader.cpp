/*
 * Decodes a stream in one forward pass into the flat tables of a Graph, checking each record
 * against the class shapes reachable from the root. Objects, member values, array slots and string
 * text go into separate vectors and refer to each other by index, so growing a vector breaks
 * nothing. References may name objects that come later, so they are queued and filled in after the
 * end-of-message record. Library and class records must come before the records that use their
 * ids. Any departure from the expected shape throws an Error with its byte offset.
 */
#include "nrbf/Reader.h"

#include <algorithm>

namespace nrbf {

namespace {

// The table is indexed by the record type's number and must keep the order of RecordType: 9 gives
// "reference", and 18 or more gives "unknown".
const char* RecordName(unsigned t) {
    static const char* const names[] = {"header", "class with id", "system class", "class", "system class with types",
                                        "class with types", "string", "array", "typed primitive", "reference", "null",
                                        "end of message", "library", "null run", "long null run",
                                        "primitive array", "object array", "string array"};
    return t < std::size(names) ? names[t] : "unknown";
}

std::string RecordText(unsigned t) { return "record type " + std::to_string(t) + " (" + RecordName(t) + ")"; }

// Names from the stream go into messages: keep them printable and short.
std::string Quote(std::string_view s) {
    std::string out = "'";
    for (size_t i = 0; i < s.size() && i < 100; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (s.size() > 100) out += "...";
    return out + "'";
}

}  // namespace

// Good for one Run: the position, id tables and queue build up and are not reset. It keeps
// references to the input, the root shape and the graph, which must all outlive it.
class Parser {
public:
    Parser(std::span<const uint8_t> in, const ClassShape& root, Graph& g) : in_(in), root_(root), g_(g) {
        // Must come before any parsing, because class and array names are looked up only in the
        // lists this fills.
        Collect(root);
        // Guesses from the input size, to spare regrowing; every record takes several bytes.
        const size_t n = in.size();
        // For 2400 bytes this reserves 104 objects, 208 values, 41 slots and 75 bytes of text.
        // These are capacities, not limits.
        g_.objects_.reserve(n / 24 + 4);
        g_.values_.reserve(n / 12 + 8);
        g_.slots_.reserve(n / 64 + 4);
        g_.text_.reserve(n / 32);
        defined_.reserve(n / 24 + 4);
        pending_.reserve(n / 32 + 4);
    }

    // Leaves the loop only at the end-of-message record or through Fail. Bytes after that record
    // are not read.
    void Run() {
        Header();
        for (;;) {
            // Taken before the type byte, so an object's offset and the messages point at the
            // start of its record.
            const size_t at = pos_;
            if (pos_ >= in_.size()) Fail(at, "stream ends without the end-of-message record");
            const unsigned t = U8();
            switch (static_cast<RecordType>(t)) {
            case RecordType::BinaryLibrary: Library(); break;
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: {
                int32_t id = 0;
                const ClassShape& shape = Metadata(t == uint8_t(RecordType::SystemClassWithMembersAndTypes), id);
                TopLevelObject(at, id, shape);
                break;
            }
            case RecordType::ClassWithId: {
                int32_t id = 0;
                const ClassShape& shape = WithId(id);
                TopLevelObject(at, id, shape);
                break;
            }
            case RecordType::BinaryArray: ReadArray(at); break;
            case RecordType::MessageEnd: Resolve(); return;
            // Strings, nulls and references are accepted only inside a member or an array slot, so
            // one found here is an error.
            default: Fail(at, "unexpected " + RecordText(t) + " between objects");
            }
        }
    }

private:
    // One entry per full class record, so that a later ClassWithId record can reuse its shape.
    struct Meta {
        int32_t id;
        const ClassShape* shape;
    };
    // Links a positive id to the object's place in objects_.
    struct Defined {
        int32_t id;
        uint32_t index;
    };
    // A reference met before its target could be known. At most one of cls and array is set. The
    // place is kept as an index because values_ and slots_ may move when they grow.
    struct Pending {
        uint32_t where;  // index into values_ or slots_
        bool inSlots;
        int32_t id;
        size_t at;
        const ClassShape* cls;    // expected class, or
        const ArrayShape* array;  // expected array, or neither: a string
    };

    // Being noreturn lets callers such as WithId end on a Fail without a return value.
    [[noreturn]] void Fail(size_t at, const std::string& what) { throw Error(at, what); }

    void Collect(const ClassShape& s) {
        if (std::find(classes_.begin(), classes_.end(), &s) != classes_.end()) return;
        // Added before its members are visited, so a class that refers back to itself, directly or
        // through others, ends the recursion.
        classes_.push_back(&s);
        for (const auto& m : s.members) {
            if (m.cls) Collect(*m.cls);
            if (m.array) {
                if (std::find(arrays_.begin(), arrays_.end(), m.array) == arrays_.end()) arrays_.push_back(m.array);
                Collect(*m.array->element);
            }
        }
    }

    // Our own streams name every class exactly as the shapes do; only other writers' assembly
    // names need the slower comparison.
    const ClassShape* FindClass(std::string_view name, bool system) const {
        // Exact names are tried first. Failing that, "List`1[[T, A]]" still finds a shape named
        // "List`1[[T, B]]". The system flag has to agree in both passes, and null means the class
        // is not expected.
        for (const ClassShape* s : classes_)
            if (s->system == system && s->name == name) return s;
        const std::string bare = TypeNameWithoutAssemblies(name);
        for (const ClassShape* s : classes_)
            if (s->system == system && TypeNameWithoutAssemblies(s->name) == bare) return s;
        return nullptr;
    }

    // ---- primitives -------------------------------------------------------------------------
    void Need(size_t n, const char* what) {
        // pos_ never exceeds the input size, so the subtraction cannot wrap, whereas pos_ + n
        // could for a large n.
        if (in_.size() - pos_ < n)
            Fail(pos_, std::string("stream ends inside ") + what + " (" + std::to_string(in_.size() - pos_) +
                           " bytes left, " + std::to_string(n) + " needed)");
    }
    // Returns unsigned, not a byte type, so the value can go straight into number formatting and
    // comparisons.
    unsigned U8(const char* what = "a record") {
        Need(1, what);
        return in_[pos_++];
    }
    int32_t I32(const char* what = "a 32-bit value") {
        Need(4, what);
        // Puts the value together low byte first, whatever the host's byte order: FE FF FF FF
        // becomes -2. Each byte is widened before the shift so that the top one does not overflow
        // a signed int.
        const uint32_t u = uint32_t(in_[pos_]) | uint32_t(in_[pos_ + 1]) << 8 | uint32_t(in_[pos_ + 2]) << 16 |
                           uint32_t(in_[pos_ + 3]) << 24;
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    // Reads a length in groups of seven bits, lowest first, then that many bytes of text. AC 02
    // gives 44 + 2 * 128 = 300. The result is a view into the input, so nothing is copied here.
    std::string_view Lps() {
        const size_t at = pos_;
        uint32_t n = 0;
        for (int i = 0;; ++i) {
            const unsigned b = U8("a string length");
            // The fifth byte supplies bits 28 to 30 only. The test also refuses a set continuation
            // bit there, so the loop ends after five bytes at most and the length fits a positive
            // int32.
            if (i == 4 && b > 0x07) Fail(at, "string length prefix out of range");
            n |= uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the view is made, so a length larger than the remaining input never
        // yields a view beyond it.
        if (n > in_.size() - pos_)
            Fail(at, "string of " + std::to_string(n) + " bytes runs past the end (" +
                         std::to_string(in_.size() - pos_) + " bytes left)");
        std::string_view s(reinterpret_cast<const char*>(in_.data()) + pos_, n);
        pos_ += n;
        if (!IsValidUtf8(s)) Fail(at, "string is not valid UTF-8");
        return s;
    }
    int32_t PositiveId(const char* what) {
        const size_t at = pos_;
        // The position was saved first, so the message points at the id itself and not behind it.
        const int32_t id = I32(what);
        if (id <= 0) Fail(at, std::string(what) + " " + std::to_string(id) + " is not positive");
        return id;
    }

    // ---- records ----------------------------------------------------------------------------
    void Header() {
        const unsigned t = U8("the header");
        if (t != uint8_t(RecordType::SerializedStreamHeader))
            Fail(0, "not an NRBF stream: starts with " + RecordText(t) + ", expected the header");
        // Only remembered here; the root object comes later, and Resolve looks it up.
        rootId_ = PositiveId("root id");
        I32("the header");  // header id: -1 without remoting headers, ignored either way
        const size_t at = pos_;
        // The two declarators are initialised left to right, so major is read before minor. As
        // arguments of a single call, their order would not be fixed.
        const int32_t major = I32("the header"), minor = I32("the header");
        if (major != 1 || minor != 0)
            Fail(at, "format version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
    }

    void Library() {
        const size_t at = pos_;
        const int32_t id = PositiveId("library id");
        Lps();  // any library name: classes are matched by name, not by assembly
        // Registering the id is what later lets KnownLibrary accept it, so a library record has to
        // precede each class that names it.
        if (std::find(libraries_.begin(), libraries_.end(), id) != libraries_.end())
            Fail(at, "library id " + std::to_string(id) + " defined twice");
        libraries_.push_back(id);
    }

    // Checks only that the id was declared earlier; the library's name plays no part.
    void KnownLibrary() {
        const size_t at = pos_;
        const int32_t id = I32("a library id");
        if (std::find(libraries_.begin(), libraries_.end(), id) == libraries_.end())
            Fail(at, "library id " + std::to_string(id) + " has no earlier library record");
    }

    // Reads the parts in stream order: id, class name, member count, all member names, all binary
    // types, the extra type information, then the library id. The id goes back through the
    // parameter and may be negative, which the callers judge, but not zero.
    const ClassShape& Metadata(bool system, int32_t& id) {
        const size_t idAt = pos_;
        id = I32("an object id");
        if (id == 0) Fail(idAt, "object id 0");
        const size_t nameAt = pos_;
        const std::string_view name = Lps();
        const ClassShape* shape = FindClass(name, system);
        if (!shape) Fail(nameAt, "unexpected " + std::string(system ? "system " : "") + "class " + Quote(name));
        const auto& members = shape->members;
        const size_t countAt = pos_;
        const int32_t count = I32("a member count");
        // The loops below walk the shape's members, not the stream's count, so the two must be
        // equal or the reading would slip out of step.
        if (count < 0 || static_cast<size_t>(count) != members.size())
            Fail(countAt, "class " + Quote(shape->name) + " has " + std::to_string(count) + " members, expected " +
                              std::to_string(members.size()));
        for (const auto& m : members) {
            const size_t mAt = pos_;
            const std::string_view n = Lps();
            if (n != m.name)
                Fail(mAt, "class " + Quote(shape->name) + ": member " + Quote(n) + " where " + Quote(m.name) +
                              " was expected");
        }
        // One byte per member: an Int32 member must have 0, a string member 1.
        for (const auto& m : members) {
            const size_t tAt = pos_;
            const unsigned b = U8("member types");
            if (b != uint8_t(BinaryTypeOf(m)))
                Fail(tAt, "class " + Quote(shape->name) + ": member " + Quote(m.name) + " has binary type " +
                              std::to_string(b) + ", expected " + std::to_string(unsigned(BinaryTypeOf(m))));
        }
        for (const auto& m : members) {
            const size_t iAt = pos_;
            const BinaryType t = BinaryTypeOf(m);
            // What follows depends on the binary type: a primitive has one more byte, a system
            // class a type name, any other class a type name and a library id. Strings have
            // nothing, so they pass through this loop without reading.
            if (t == BinaryType::Primitive) {
                const unsigned p = U8("member types");
                if (p != uint8_t(PrimitiveType::Int32))
                    Fail(iAt, "class " + Quote(shape->name) + ": member " + Quote(m.name) + " has primitive type " +
                                  std::to_string(p) + ", expected Int32 (8)");
            } else if (t == BinaryType::SystemClass || t == BinaryType::Class) {
                const std::string_view tn = Lps();
                // An array member is declared by the array type's own name, element name plus
                // "[]", not by the element's name.
                const std::string& expected = m.array ? m.array->name : m.cls->name;
                if (!SameTypeName(tn, expected))
                    Fail(iAt, "class " + Quote(shape->name) + ": member " + Quote(m.name) + " has type " + Quote(tn) +
                                  ", expected " + Quote(expected));
                if (t == BinaryType::Class) KnownLibrary();
            }
        }
        // Only classes outside the system library end with a library id; reading one for a system
        // class would swallow the first member's bytes.
        if (!system) KnownLibrary();
        // Stored before the member values are read, so records nested in this same object can
        // already refer to it.
        metas_.push_back({id, shape});
        return *shape;
    }

    // Reads the short form of a class record: a new object id and the id of an earlier full record
    // whose layout it shares.
    const ClassShape& WithId(int32_t& id) {
        const size_t idAt = pos_;
        id = I32("an object id");
        if (id == 0) Fail(idAt, "object id 0");
        const size_t metaAt = pos_;
        const int32_t meta = I32("a metadata id");
        // Compared without a sign test, since an inline value with a negative id may have been the
        // first record of its class.
        for (const Meta& m : metas_)
            if (m.id == meta) return *m.shape;
        Fail(metaAt, "class record names metadata id " + std::to_string(meta) + ", which no earlier class record has");
    }

    uint32_t NewObject(Graph::Object::Type type, int32_t id, size_t at) {
        // Objects with a negative id are stored but not listed, because references are always
        // positive and cannot name them.
        if (id > 0) {
            defined_.push_back({id, static_cast<uint32_t>(g_.objects_.size())});
            maxId_ = std::max(maxId_, id);
        }
        Graph::Object o{type};
        o.id = id;
        o.offset = at;
        g_.objects_.push_back(o);
        // Hands back an index, not a reference, since the next object added may move the whole
        // vector.
        return static_cast<uint32_t>(g_.objects_.size() - 1);
    }

    void TopLevelObject(size_t at, int32_t id, const ClassShape& shape) {
        // The id directly follows the type byte, hence the offset of one.
        if (id < 0) Fail(at + 1, "object id " + std::to_string(id) + " of a top-level object is negative");
        // Value types have to stand inside the member that holds them.
        if (shape.valueType) Fail(at, "value type " + Quote(shape.name) + " written as a separate object");
        const uint32_t index = NewObject(Graph::Object::Type::Class, id, at);
        g_.objects_[index].cls = &shape;
        Members(index, shape, 1);
    }

    // Reads one object's values in the order of its shape and calls itself for inline value
    // records. Reference members stay Null until Resolve fills them.
    void Members(uint32_t index, const ClassShape& shape, int depth) {
        const auto base = static_cast<uint32_t>(g_.values_.size());
        // The whole block is claimed before any member is read, which keeps an object's values
        // side by side. With three members at base 10 it takes 10 to 12, and the values of a
        // nested record begin at 13.
        g_.values_.resize(base + shape.members.size());
        g_.objects_[index].first = base;
        g_.objects_[index].count = static_cast<uint32_t>(shape.members.size());
        for (size_t i = 0; i < shape.members.size(); ++i) {
            const MemberShape& m = shape.members[i];
            const uint32_t where = base + static_cast<uint32_t>(i);
            const size_t at = pos_;
            // An Int32 has no record type byte, so it must be handled before U8 reads one.
            if (m.slot == Slot::Int32) {
                g_.values_[where] = {Graph::Kind::Int32, I32("an Int32 member")};
                continue;
            }
            unsigned t = U8("a member value");
            if (m.slot == Slot::Value) {
                // The library of an inline class may be declared right before its first use, which
                // puts library records between the members.
                while (t == uint8_t(RecordType::BinaryLibrary)) {
                    Library();
                    t = U8("a member value");
                }
                // Bounds the recursion, so that a deeply nested stream ends in an Error instead of
                // exhausting the stack. Top-level objects start at depth 1.
                if (depth >= kMaxDepth) Fail(at, "records nest deeper than " + std::to_string(kMaxDepth));
                int32_t id = 0;
                const ClassShape* s = nullptr;
                if (t == uint8_t(RecordType::ClassWithMembersAndTypes) ||
                    t == uint8_t(RecordType::SystemClassWithMembersAndTypes))
                    s = &Metadata(t == uint8_t(RecordType::SystemClassWithMembersAndTypes), id);
                else if (t == uint8_t(RecordType::ClassWithId))
                    s = &WithId(id);
                else
                    Fail(at, "member " + Quote(m.name) + " of " + Quote(shape.name) + " needs an inline " +
                                 Quote(m.cls->name) + " record, found " + RecordText(t));
                // Comparing pointers is enough, because each shape found comes from the collected
                // list.
                if (s != m.cls)
                    Fail(at, "member " + Quote(m.name) + " of " + Quote(shape.name) + " holds a " + Quote(s->name) +
                                 ", expected " + Quote(m.cls->name));
                const uint32_t inner = NewObject(Graph::Object::Type::Class, id, at);
                g_.objects_[inner].cls = s;
                Members(inner, *s, depth + 1);
                // Written by index after the nested call, which may have moved values_.
                g_.values_[where] = {Graph::Kind::Object, static_cast<int32_t>(inner)};
                continue;
            }
            if (t == uint8_t(RecordType::ObjectNull)) continue;  // already Null
            if (t == uint8_t(RecordType::MemberReference)) {
                const int32_t id = PositiveId("referenced id");
                // Carries the expected class or array for the check in Resolve. A string member
                // leaves both null.
                pending_.push_back({where, false, id, at, m.slot == Slot::Object ? m.cls : nullptr,
                                    m.slot == Slot::Array ? m.array : nullptr});
                continue;
            }
            // Strings are the only reference-type objects accepted in place; classes and arrays
            // must be given by reference.
            if (m.slot == Slot::String && t == uint8_t(RecordType::BinaryObjectString)) {
                const int32_t id = PositiveId("string id");
                const std::string_view s = Lps();
                const uint32_t str = NewObject(Graph::Object::Type::String, id, at);
                // The text is copied into one shared buffer and the object keeps its start and
                // length, so the graph does not depend on the input bytes.
                g_.objects_[str].first = static_cast<uint32_t>(g_.text_.size());
                g_.objects_[str].count = static_cast<uint32_t>(s.size());
                g_.text_.append(s);
                g_.values_[where] = {Graph::Kind::Object, static_cast<int32_t>(str)};
                continue;
            }
            Fail(at, "member " + Quote(m.name) + " of " + Quote(shape.name) + " cannot hold " + RecordText(t));
        }
    }

    // Stores only the slots that hold a reference, each with its position. For length 4 with a
    // reference, a null run of 2 and a reference, it stores positions 0 and 3, with count 2 and
    // length 4. A long declared length therefore takes no memory by itself.
    void ReadArray(size_t at) {
        const int32_t id = PositiveId("array id");
        const size_t typeAt = pos_;
        const unsigned kind = U8("an array record");
        if (kind != uint8_t(BinaryArrayType::Single))
            Fail(typeAt, "array kind " + std::to_string(kind) + ", only single-dimension arrays are expected");
        const size_t rankAt = pos_;
        const int32_t rank = I32("an array rank");
        if (rank != 1) Fail(rankAt, "array rank " + std::to_string(rank) + ", expected 1");
        const size_t lengthAt = pos_;
        const int32_t length = I32("an array length");
        if (length < 0 || length > kMaxArrayLength) Fail(lengthAt, "array length " + std::to_string(length));
        const size_t elementAt = pos_;
        const unsigned et = U8("an array record");
        if (et != uint8_t(BinaryType::Class) && et != uint8_t(BinaryType::SystemClass))
            Fail(elementAt, "array element binary type " + std::to_string(et) + ", expected a class");
        const std::string_view name = Lps();
        // As in class records, the library id follows the name only for non-system classes.
        if (et == uint8_t(BinaryType::Class)) KnownLibrary();
        const ArrayShape* shape = nullptr;
        // The array shape is found through its element class, as the record names only that.
        if (const ClassShape* element = FindClass(name, et == uint8_t(BinaryType::SystemClass)))
            for (const ArrayShape* a : arrays_)
                if (a->element == element) shape = a;
        if (!shape) Fail(elementAt, "unexpected array of " + Quote(name));

        const uint32_t index = NewObject(Graph::Object::Type::Array, id, at);
        const auto first = static_cast<uint32_t>(g_.slots_.size());
        int32_t p = 0;
        // A length of 0 reads no slot at all, and the array ends with count 0.
        while (p < length) {
            const size_t slotAt = pos_;
            const unsigned t = U8("array slots");
            if (t == uint8_t(RecordType::MemberReference)) {
                const int32_t ref = PositiveId("referenced id");
                // Takes the size of slots_ as the index of the entry the next line adds, so the
                // queue entry must come first.
                pending_.push_back({static_cast<uint32_t>(g_.slots_.size()), true, ref, slotAt, shape->element, nullptr});
                g_.slots_.push_back({p, {}});
                ++p;
            } else if (t == uint8_t(RecordType::ObjectNull)) {
                ++p;
            } else if (t == uint8_t(RecordType::ObjectNullMultiple256) || t == uint8_t(RecordType::ObjectNullMultiple)) {
                // The short form holds its count in one byte, the long form in four.
                const int32_t n = t == uint8_t(RecordType::ObjectNullMultiple256) ? int32_t(U8("a null run"))
                                                                                  : I32("a null run");
                // At least 1, so that each record moves p forward. The upper test subtracts,
                // because p + n could overflow for a large n.
                if (n < 1 || n > length - p)
                    Fail(slotAt, "null run of " + std::to_string(n) + " with " + std::to_string(length - p) +
                                     " slots left in the array");
                p += n;
            } else {
                Fail(slotAt, "array slot " + std::to_string(p) + " cannot hold " + RecordText(t));
            }
        }
        // Filled in last, since the count is known only now. No other array can begin between
        // these slots, so first and count describe one unbroken range.
        Graph::Object& o = g_.objects_[index];
        o.array = shape;
        o.length = length;
        o.first = first;
        o.count = static_cast<uint32_t>(g_.slots_.size() - first);
    }

    // ---- after the end-of-message record ------------------------------------------------------
    void Resolve() {
        // Writers count ids up from 1, so a table indexed by id is usually small; gaps beyond
        // proportion fall back to sorting.
        if (maxId_ <= 4 * static_cast<int64_t>(defined_.size()) + 64) {
            byId_.assign(static_cast<size_t>(maxId_) + 1, kNone);
            for (const Defined& d : defined_) {
                uint32_t& slot = byId_[static_cast<size_t>(d.id)];
                // Objects are listed in the order they were read, so the entry already present is
                // the earlier one and is reported as the first.
                if (slot != kNone) Twice(g_.objects_[slot].offset, g_.objects_[d.index].offset, d.id);
                slot = d.index;
            }
        } else {
            // Equal ids are ordered by index, which puts the earlier object first for the message
            // below.
            std::sort(defined_.begin(), defined_.end(), [](const Defined& a, const Defined& b) {
                return a.id != b.id ? a.id < b.id : a.index < b.index;
            });
            for (size_t i = 1; i < defined_.size(); ++i)
                if (defined_[i].id == defined_[i - 1].id)
                    Twice(g_.objects_[defined_[i - 1].index].offset, g_.objects_[defined_[i].index].offset,
                          defined_[i].id);
        }
        for (const Pending& p : pending_) {
            const uint32_t index = Find(p.id, p.at);
            const Graph::Object& o = g_.objects_[index];
            // The target must have the very shape the slot was declared with; a string reference
            // needs a string object.
            const bool ok = p.cls     ? o.type == Graph::Object::Type::Class && o.cls == p.cls
                            : p.array ? o.type == Graph::Object::Type::Array && o.array == p.array
                                      : o.type == Graph::Object::Type::String;
            if (!ok) {
                const std::string expected = p.cls     ? Quote(p.cls->name)
                                             : p.array ? "an array of " + Quote(p.array->element->name)
                                                       : std::string("a string");
                Fail(p.at, "reference to object " + std::to_string(p.id) + ", which is not " + expected);
            }
            // Replaces the Null left while reading. Targets are not followed, so objects that
            // refer to each other in a circle do no harm here.
            const Graph::Value v{Graph::Kind::Object, static_cast<int32_t>(index)};
            if (p.inSlots)
                g_.slots_[p.where].value = v;
            else
                g_.values_[p.where] = v;
        }
        // The root id stands at byte 1, right behind the header's type byte, so a missing root is
        // reported there.
        const uint32_t root = Find(rootId_, 1);
        const Graph::Object& r = g_.objects_[root];
        if (r.type != Graph::Object::Type::Class || r.cls != &root_)
            Fail(r.offset, "root object is not a " + Quote(root_.name));
        g_.root_ = root;
    }

    [[noreturn]] void Twice(size_t first, size_t second, int32_t id) {
        Fail(second, "object id " + std::to_string(id) + " defined twice (first at byte " + std::to_string(first) + ")");
    }

    // Usable only once Resolve has built the table or sorted defined_. An empty table means the
    // sorted list is in use, as a built table has at least one entry. Ids arriving here are
    // positive, so the index cannot be negative.
    uint32_t Find(int32_t id, size_t at) {
        if (!byId_.empty()) {
            if (id > maxId_ || byId_[static_cast<size_t>(id)] == kNone)
                Fail(at, "object " + std::to_string(id) + " is referenced but never defined");
            return byId_[static_cast<size_t>(id)];
        }
        // The binary search relies on the sort by id made in Resolve.
        auto it = std::lower_bound(defined_.begin(), defined_.end(), id,
                                   [](const Defined& d, int32_t v) { return d.id < v; });
        if (it == defined_.end() || it->id != id)
            Fail(at, "object " + std::to_string(id) + " is referenced but never defined");
        return it->index;
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    const ClassShape& root_;
    Graph& g_;
    int32_t rootId_ = 0;
    std::vector<const ClassShape*> classes_;
    std::vector<const ArrayShape*> arrays_;
    std::vector<int32_t> libraries_;
    std::vector<Meta> metas_;
    std::vector<Defined> defined_;
    std::vector<Pending> pending_;
    // Largest positive id seen; it sizes the lookup table.
    int32_t maxId_ = 0;
    // Marks ids in the table that no object has, as 0 is a valid object index.
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    std::vector<uint32_t> byId_;
};

// Throws Error on a stream that does not fit, so a graph is returned only when all its references
// are resolved. The graph's objects point into the given shapes, which must live as long as it
// does; the bytes may go.
Graph Read(std::span<const uint8_t> bytes, const ClassShape& root) {
    Graph g;
    Parser(bytes, root, g).Run();
    return g;
}

}  // namespace nrbf
