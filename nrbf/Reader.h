// Strict, bounded reader of MS-NRBF streams against known class shapes.
//
// Only the shapes reachable from the root shape are accepted, with exactly their member names,
// order and types; any other record, type or layout is an Error naming the byte offset. Nothing is
// sized by a count in the stream: objects and slots are stored as they are met (null runs take no
// room), so memory stays proportional to the input. Inline records nest at most kMaxDepth deep.
// References are resolved after the end-of-message record, which ends reading: later bytes are
// ignored. Both writer flavours are accepted (any library name, inline ids of either sign, id gaps,
// "0A 0A" for two nulls, references to earlier strings).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nrbf/Format.h"

namespace nrbf {

constexpr int kMaxDepth = 8;

class Graph {
public:
    enum class Kind : uint8_t { Null, Int32, Object };
    struct Value {
        Kind kind = Kind::Null;
        int32_t v = 0;  // Int32: the value; Object: index into the graph's objects
    };
    struct ArraySlot {
        int32_t index;  // position in the array; slots not listed are null
        Value value;
    };
    struct Object {
        enum class Type : uint8_t { Class, String, Array } type;
        int32_t id = 0;
        size_t offset = 0;  // where its record starts
        const ClassShape* cls = nullptr;
        const ArrayShape* array = nullptr;
        uint32_t first = 0;   // Class: first member value; Array: first slot; String: first text byte
        uint32_t count = 0;   // members, listed slots, or text bytes
        int32_t length = 0;   // Array: declared length
    };

    const Object& root() const { return objects_[root_]; }
    const Object& object(int32_t index) const { return objects_[static_cast<size_t>(index)]; }
    const Object& object(Value v) const { return object(v.v); }
    Value member(const Object& o, size_t i) const { return values_[o.first + i]; }
    std::string_view text(const Object& s) const { return std::string_view(text_).substr(s.first, s.count); }
    std::span<const ArraySlot> slots(const Object& a) const { return {slots_.data() + a.first, a.count}; }
    size_t objectCount() const { return objects_.size(); }

private:
    friend class Parser;
    std::vector<Object> objects_;
    std::vector<Value> values_;
    std::vector<ArraySlot> slots_;
    std::string text_;
    size_t root_ = 0;
};

// Reads one stream whose root object has `root`'s shape. Throws Error.
Graph Read(std::span<const uint8_t> bytes, const ClassShape& root);

}  // namespace nrbf
