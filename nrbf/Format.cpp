/*
 * Holds the rules that reading a stream shares with describing its shapes: which type code a
 * member is declared with, how type names are compared, and what counts as valid text. Type names
 * are first compared as they stand and then with the assembly parts of generic arguments removed,
 * so streams that differ only in those parts still match. The functions keep no state between
 * calls. Error puts the byte offset in front of its message and also keeps it as a number.
 */
#include "nrbf/Format.h"

#include <cstring>

namespace nrbf {

// Objects and inline values are declared alike, by their class; an array is declared by its
// element class. What matters is whether that class is a system one, because this code also
// decides if a library id follows the type name.
BinaryType BinaryTypeOf(const MemberShape& m) {
    switch (m.slot) {
    case Slot::Int32: return BinaryType::Primitive;
    case Slot::String: return BinaryType::String;
    case Slot::Object:
    case Slot::Value: return m.cls->system ? BinaryType::SystemClass : BinaryType::Class;
    case Slot::Array: return m.array->element->system ? BinaryType::SystemClass : BinaryType::Class;
    }
    return BinaryType::Primitive;
}

Error::Error(size_t offset, const std::string& what)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + what), offset_(offset) {}

std::string TypeNameWithoutAssemblies(std::string_view name) {
    // Brackets opened right after a generic arity ("`1[") hold the argument list; brackets opened
    // inside that list hold one qualified argument, whose ", assembly" tail is dropped. Any other
    // bracket (array ranks) is copied as it stands.
    enum Kind : char { ArgList, Arg, Other };
    // One entry per bracket still open, so the innermost one decides what a comma means.
    std::vector<Kind> open;
    std::string out;
    out.reserve(name.size());
    bool afterArity = false;
    bool inArity = false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '[') {
            Kind k = Other;
            // Traced on "List`1[[T, Lib]]": the digit after the backtick makes the first bracket
            // an ArgList, the second follows '[' and becomes an Arg, and the comma after T skips
            // to the next ']'. The result is "List`1[[T]]". A comma between two arguments sits in
            // the ArgList and is kept.
            if (afterArity)
                k = ArgList;
            else if (!open.empty() && open.back() == ArgList && !out.empty() && (out.back() == '[' || out.back() == ','))
                k = Arg;
            open.push_back(k);
            out += c;
        } else if (c == ']') {
            // The stack may be empty if the name has a stray ']', which is then just copied.
            if (!open.empty()) open.pop_back();
            out += c;
        } else if (c == ',' && !open.empty() && open.back() == Arg) {
            while (i + 1 < name.size() && name[i + 1] != ']') ++i;
        } else {
            out += c;
        }
        // Only digits directly after a backtick count as an arity, so a digit elsewhere in a name
        // does not turn the next bracket into an argument list.
        if (c == '`') {
            inArity = true;
            afterArity = false;
        } else if (inArity && c >= '0' && c <= '9') {
            afterArity = true;
        } else {
            inArity = false;
            afterArity = false;
        }
    }
    return out;
}

bool SameTypeName(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return TypeNameWithoutAssemblies(a) == TypeNameWithoutAssemblies(b);
}

std::string GenericTypeName(std::string_view definition, std::string_view argument, std::string_view assembly) {
    std::string s;
    // The 6 covers the fixed characters "[[", ", " and "]]".
    s.reserve(definition.size() + argument.size() + assembly.size() + 6);
    s.append(definition).append("[[").append(argument).append(", ").append(assembly).append("]]");
    return s;
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Names and IDs are mostly ASCII: skip eight bytes at a time while no high bit is set.
        while (end - p >= 8) {
            uint64_t w;
            // Copied rather than read through a cast pointer, as p need not be aligned for a
            // 64-bit load.
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            p += 8;
        }
        // The skip above may have used up the text exactly, and then there is no byte left to
        // read.
        if (p == end) break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned cp;
        // Lead bytes C0 and C1 could only encode values below 0x80 in two bytes, so the range
        // starts at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes; this keeps the loop below from reading past the end.
        if (end - p <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Refuses values written longer than needed, those above 0x10FFFF, and surrogates. E2 82
        // AC gives 0x20AC and passes; ED A0 80 gives 0xD800 and fails.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace nrbf
