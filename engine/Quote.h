// Text from a file, shown in a message: escaped so no control byte reaches the terminal, and cut to a
// short prefix so a huge value never floods it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// `text` with \\, \", control bytes, DEL and bytes that are not printable UTF-8 escaped (\n, \t, \xNN);
// longer than `max` characters shown, it is cut there and "..." marks the cut.
std::string Escaped(std::string_view text, size_t max = 60);
// The same in double quotes.
std::string Quoted(std::string_view text, size_t max = 60);

}  // namespace eng
