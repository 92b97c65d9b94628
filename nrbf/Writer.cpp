/*
 * Serialises an object graph into a byte vector with one growing write position. WriteStream
 * resets the per-stream state, writes the header and then drains a queue of pending records. Each
 * queued callback writes its member or slot values through the public value calls, and Object and
 * Array append newly met targets to that same queue. One counter supplies object, string and
 * library ids, so the order of calls decides the numbering. Shapes are recognised by address, so a
 * type must be passed as the same shape instance throughout.
 */
#include "nrbf/Writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace nrbf {

namespace {

// A system class also needs the library when a member has a non-system class type, because that
// member's type info carries the library id.
bool NeedsLibrary(const ClassShape& s) {
    if (!s.system) return true;
    for (const auto& m : s.members)
        if (BinaryTypeOf(m) == BinaryType::Class) return true;
    return false;
}

}  // namespace

GraphWriter::GraphWriter(std::vector<uint8_t>& out, std::string_view libraryName)
    : out_(out), length_(out.size()), library_(libraryName) {}

// Cuts off the spare room left by Grow, which matters when a callback throws before WriteStream
// reaches its own trim.
GraphWriter::~GraphWriter() { out_.resize(length_); }

void GraphWriter::Grow(size_t n) { out_.resize(std::max({out_.size() * 2, length_ + n, size_t(4096)})); }

// Writes the length seven bits at a time, low bits first, with the top bit set on all but the last
// byte: 300 becomes AC 02. Five bytes suffice for a 32-bit length.
void GraphWriter::Lps(std::string_view s) {
    uint8_t prefix[5];
    size_t k = 0;
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        prefix[k++] = uint8_t(n | 0x80);
        n >>= 7;
    }
    prefix[k++] = uint8_t(n);
    uint8_t* p = Room(k + s.size());
    std::memcpy(p, prefix, k);
    if (!s.empty()) std::memcpy(p + k, s.data(), s.size());
}

// Returns the entry for the key, or the empty entry where it belongs; the caller fills that and
// raises seenCount_. Growing moves the entries, so the reference is good only until the next call.
GraphWriter::Seen& GraphWriter::Slot(const void* object, const void* shape) {
    // Keeping the table at most half full guarantees an empty entry, which is what ends the probe
    // loop for an unknown key.
    if ((seenCount_ + 1) * 2 > seen_.size()) {
        std::vector<Seen> old(std::max<size_t>(64, seen_.size() * 2));
        old.swap(seen_);
        seenCount_ = 0;
        for (const Seen& e : old)
            if (e.object) {
                Slot(e.object, e.shape) = e;
                ++seenCount_;
            }
    }
    const size_t mask = seen_.size() - 1;
    size_t i = ((reinterpret_cast<uintptr_t>(object) >> 3) ^ (reinterpret_cast<uintptr_t>(shape) >> 4)) * 0x9E3779B97F4A7C15ull >> 20;
    for (i &= mask;; i = (i + 1) & mask) {
        Seen& e = seen_[i];
        if (!e.object || (e.object == object && e.shape == shape)) return e;
    }
}

void GraphWriter::EnsureLibrary() {
    if (libraryId_ != 0) return;
    libraryId_ = ++counter_;
    Byte(uint8_t(RecordType::BinaryLibrary));
    I32(libraryId_);
    Lps(library_);
}

void GraphWriter::WriteStream(const ClassShape& rootShape, const void* root, WriteFn members) {
    queue_.clear();
    std::fill(seen_.begin(), seen_.end(), Seen{});
    seenCount_ = 0;
    described_.clear();
    counter_ = 0;
    libraryId_ = 0;

    const int32_t rootId = ++counter_;
    Slot(root, &rootShape) = {root, &rootShape, rootId};
    ++seenCount_;
    Byte(uint8_t(RecordType::SerializedStreamHeader));
    I32(rootId);
    I32(-1);  // no remoting headers
    I32(1);
    I32(0);

    queue_.push_back({rootId, &rootShape, nullptr, 0, root, members});
    // Index loop: writing an object appends to the queue.
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Copied because callbacks push to queue_, and a reallocation would leave a reference
        // dangling.
        const Pending p = queue_[i];
        if (p.cls)
            WriteClassRecord(p.id, *p.cls, p.object, p.fn);
        else
            WriteArrayRecord(p);
    }
    Byte(uint8_t(RecordType::MessageEnd));
    out_.resize(length_);
}

void GraphWriter::WriteTypeInfo(BinaryType t, const ClassShape* cls, const ArrayShape* array) {
    if (t == BinaryType::Primitive) {
        Byte(uint8_t(PrimitiveType::Int32));
        return;
    }
    if (t != BinaryType::SystemClass && t != BinaryType::Class) return;
    if (array) {
        Lps(array->name);
    } else {
        Lps(cls->name);
    }
    if (t == BinaryType::Class) I32(libraryId_);
}

void GraphWriter::WriteMetadata(int32_t id, const ClassShape& shape) {
    // Must come before the record's first byte: the library is a record of its own, and its id is
    // used further down.
    if (NeedsLibrary(shape)) EnsureLibrary();
    Byte(uint8_t(shape.system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes));
    I32(id);
    Lps(shape.name);
    I32(static_cast<int32_t>(shape.members.size()));
    for (const auto& m : shape.members) Lps(m.name);
    for (const auto& m : shape.members) Byte(uint8_t(BinaryTypeOf(m)));
    for (const auto& m : shape.members) WriteTypeInfo(BinaryTypeOf(m), m.cls, m.array);
    if (!shape.system) I32(libraryId_);
    // Later instances name this id in place of the metadata; for a value type it is negative, so
    // only 0 can mean "not described yet".
    described_.emplace_back(&shape, id);
}

void GraphWriter::WriteClassRecord(int32_t id, const ClassShape& shape, const void* object, WriteFn fn) {
    int32_t metadata = 0;
    for (const auto& [s, mid] : described_)
        if (s == &shape) metadata = mid;
    if (metadata != 0) {
        Byte(uint8_t(RecordType::ClassWithId));
        I32(id);
        I32(metadata);
    } else {
        WriteMetadata(id, shape);
    }
    const size_t before = length_;
    fn(*this, object);
    // Catches a callback that writes nothing at all; a wrong number of values is not detected
    // here.
    if (length_ == before && !shape.members.empty())
        throw std::logic_error("nrbf: no member values written for " + shape.name);
}

void GraphWriter::WriteArrayRecord(const Pending& p) {
    const ClassShape& element = *p.array->element;
    if (!element.system) EnsureLibrary();
    Byte(uint8_t(RecordType::BinaryArray));
    I32(p.id);
    Byte(uint8_t(BinaryArrayType::Single));
    I32(1);  // rank
    I32(p.length);
    if (element.system) {
        Byte(uint8_t(BinaryType::SystemClass));
        Lps(element.name);
    } else {
        Byte(uint8_t(BinaryType::Class));
        Lps(element.name);
        I32(libraryId_);
    }
    p.fn(*this, p.object);
}

void GraphWriter::String(std::string_view text) {
    Byte(uint8_t(RecordType::BinaryObjectString));
    I32(++counter_);
    Lps(text);
}

void GraphWriter::Null() { Byte(uint8_t(RecordType::ObjectNull)); }

void GraphWriter::Nulls(int32_t count) {
    // An empty run writes nothing, so callers may flush one unconditionally.
    if (count <= 0) return;
    if (count == 1) {
        Byte(uint8_t(RecordType::ObjectNull));
    } else if (count < 256) {
        Byte(uint8_t(RecordType::ObjectNullMultiple256));
        Byte(uint8_t(count));
    } else {
        Byte(uint8_t(RecordType::ObjectNullMultiple));
        I32(count);
    }
}

int32_t GraphWriter::Reference(const void* object, const void* shape, Pending p) {
    Seen& e = Slot(object, shape);
    if (e.object) {
        // With X first given id 3, a second reference returns 3 but moves the counter to 4, and
        // the next new object gets 5.
        ++counter_;  // the runtime's writer spends an id on every repeated lookup
        return e.id;
    }
    p.id = ++counter_;
    e = {object, shape, p.id};
    ++seenCount_;
    queue_.push_back(p);
    return p.id;
}

void GraphWriter::Object(const ClassShape& shape, const void* object, WriteFn members) {
    if (!object) {
        Null();
        return;
    }
    const int32_t id = Reference(object, &shape, {0, &shape, nullptr, 0, object, members});
    Byte(uint8_t(RecordType::MemberReference));
    I32(id);
}

void GraphWriter::Array(const ArrayShape& shape, int32_t length, const void* object, WriteFn slots) {
    if (!object) {
        Null();
        return;
    }
    const int32_t id = Reference(object, &shape, {0, nullptr, &shape, length, object, slots});
    Byte(uint8_t(RecordType::MemberReference));
    I32(id);
}

void GraphWriter::Value(const ClassShape& shape, const void* object, WriteFn members) {
    WriteClassRecord(-(++counter_), shape, object, members);
}

}  // namespace nrbf
