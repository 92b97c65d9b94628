// Builds expected streams byte by byte, the way the format describes them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Appends bytes to a growing vector so a test can spell out an expected stream field by field. The
// i32, header and library calls reduce to u8 and lps, and the appending calls return the builder,
// so a record reads as one chain. Hex then turns such a vector into text for comparison.
struct ByteBuilder {
    std::vector<uint8_t> bytes;

    ByteBuilder& u8(std::initializer_list<int> xs) {
        for (int x : xs) bytes.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    ByteBuilder& i32(int32_t v) {
        // Going through unsigned makes the shifts well defined for negatives; -1 becomes FF FF FF
        // FF.
        const auto u = static_cast<uint32_t>(v);
        return u8({int(u & 0xFF), int(u >> 8 & 0xFF), int(u >> 16 & 0xFF), int(u >> 24)});
    }
    // Length-prefixed UTF-8 string: 7-bit groups, least significant first.
    ByteBuilder& lps(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        // The do-while makes an empty string still write its single 0 length byte.
        do {
            const uint8_t b = n & 0x7F;
            n >>= 7;
            bytes.push_back(n ? (b | 0x80) : b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    ByteBuilder& header(int32_t root = 1) { return u8({0}).i32(root).i32(-1).i32(1).i32(0); }
    ByteBuilder& library(int32_t id, std::string_view name) { return u8({0x0C}).i32(id).lps(name); }
    size_t size() const { return bytes.size(); }
};

// Breaks the text after every 16 bytes, so a failed comparison shows the differing row.
inline std::string Hex(const std::vector<uint8_t>& v) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i && i % 16 == 0) s += '\n';
        s += d[v[i] >> 4];
        s += d[v[i] & 15];
        s += ' ';
    }
    return s;
}
