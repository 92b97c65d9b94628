// Writes one object graph as an MS-NRBF stream, record for record as the .NET runtime's writer does:
// ids from one counter (root 1, library 2), referenced objects queued and written breadth first,
// strings inline, value types inline with negative ids, metadata once per type then ClassWithId,
// null runs in arrays coalesced (1 -> 0A, 2..255 -> 0D n, more -> 0E n).
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "nrbf/Format.h"

namespace nrbf {

class GraphWriter {
public:
    // Writes the members (or, for an array, the slots) of `object` through the writer's value calls.
    using WriteFn = void (*)(GraphWriter& w, const void* object);

    // `libraryName` names the one non-system library all non-system shapes belong to.
    GraphWriter(std::vector<uint8_t>& out, std::string_view libraryName);
    // `out` holds exactly what was written once WriteStream returns or the writer is gone.
    ~GraphWriter();
    GraphWriter(const GraphWriter&) = delete;
    GraphWriter& operator=(const GraphWriter&) = delete;

    // Appends the whole stream: header, root and everything it references, end of message.
    void WriteStream(const ClassShape& rootShape, const void* root, WriteFn members);

    // Member values, in shape order, from inside a WriteFn.
    void Int32(int32_t v) { I32(v); }
    void String(std::string_view text);
    void Null();
    // A reference to `object` (written later, once, however often it is referenced).
    void Object(const ClassShape& shape, const void* object, WriteFn members);
    void Array(const ArrayShape& shape, int32_t length, const void* object, WriteFn slots);
    // An inline value-type record (an enum), written here and now.
    void Value(const ClassShape& shape, const void* object, WriteFn members);
    // Array slots only: `count` null slots.
    void Nulls(int32_t count);

private:
    struct Pending {
        int32_t id;
        const ClassShape* cls;
        const ArrayShape* array;
        int32_t length;
        const void* object;
        WriteFn fn;
    };

    int32_t Reference(const void* object, const void* shape, Pending p);
    void WriteClassRecord(int32_t id, const ClassShape& shape, const void* object, WriteFn fn);
    void WriteArrayRecord(const Pending& p);
    void WriteMetadata(int32_t id, const ClassShape& shape);
    void WriteTypeInfo(BinaryType t, const ClassShape* cls, const ArrayShape* array);
    void EnsureLibrary();
    // Room for n more bytes; the buffer grows in large steps and is cut to size at the end.
    uint8_t* Room(size_t n) {
        if (out_.size() - length_ < n) Grow(n);
        uint8_t* p = out_.data() + length_;
        length_ += n;
        return p;
    }
    void Grow(size_t n);
    void Byte(uint8_t b) { *Room(1) = b; }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        uint8_t* p = Room(4);
        p[0] = uint8_t(u);
        p[1] = uint8_t(u >> 8);
        p[2] = uint8_t(u >> 16);
        p[3] = uint8_t(u >> 24);
    }
    void Lps(std::string_view s);

    std::vector<uint8_t>& out_;
    size_t length_;
    std::string_view library_;
    int32_t libraryId_ = 0;
    int32_t counter_ = 0;
    // Objects already given an id, keyed by (object, shape): open addressing, power-of-two size.
    struct Seen {
        const void* object = nullptr;
        const void* shape = nullptr;
        int32_t id = 0;
    };
    Seen& Slot(const void* object, const void* shape);

    std::vector<Pending> queue_;
    std::vector<Seen> seen_;
    size_t seenCount_ = 0;
    std::vector<std::pair<const ClassShape*, int32_t>> described_;
};

}  // namespace nrbf
