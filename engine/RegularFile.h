// Reading a file the user named (a scene, an include, an input script) without ever hanging on it:
// a FIFO or a device in its place would block the open or never end the read.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

// Opens `path` for reading if it is a regular file, without blocking on the open. Returns the
// descriptor, or -1 with `why` saying what is there instead ("not a regular file (a FIFO)", ...).
int OpenRegularFile(const std::filesystem::path& path, std::string& why);

// The whole of a regular file of at most `maxBytes`; false with `why` otherwise.
bool ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out, std::string& why);

}  // namespace eng
