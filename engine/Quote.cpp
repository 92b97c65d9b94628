/*
 * Turns raw bytes into short printable text: Escaped walks the input, copying or escaping one
 * character at a time, and for bytes from 0x80 up asks PrintableUtf8 how many to copy.
 */
#include "engine/Quote.h"

#include <cstdint>

namespace eng {

namespace {

// Length of the UTF-8 sequence at `s` if it is a printable, well-formed character, else 0.
size_t PrintableUtf8(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t c = b(0);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || s.size() < n) return 0;
    // Keeps the lead byte's payload bits: for E2 82 AC the mask is 0x0F, leaving 2, and the loop
    // builds 0x20AC.
    uint32_t cp = c & (0x7F >> n);
    for (size_t i = 1; i < n; i++) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    // C1 controls (a terminal reads U+009B as an escape), surrogates and past Unicode.
    if (overlong || cp < 0xA0 || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return 0;
    return n;
}

}  // namespace

std::string Escaped(std::string_view text, size_t max) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size();) {
        // Tested before a character is taken, so text of exactly `max` characters gets no dots; an
        // escape counts as one.
        if (shown == max) {
            out += "...";
            break;
        }
        const auto c = static_cast<uint8_t>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
            i++;
        } else if (c == '\n') {
            out += "\\n";
            i++;
        } else if (c == '\t') {
            out += "\\t";
            i++;
        } else if (size_t n = c >= 0x80 ? PrintableUtf8(text.substr(i)) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is consumed, so a character right after a broken sequence is still
            // read.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            i++;
        }
        shown++;
    }
    return out;
}

std::string Quoted(std::string_view text, size_t max) { return "\"" + Escaped(text, max) + "\""; }

}  // namespace eng
