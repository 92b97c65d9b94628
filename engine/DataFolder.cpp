#include "engine/DataFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace eng {

namespace {

std::filesystem::path DefaultFolder() {
    // Relative values are to be ignored by the XDG rules.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "ice-island";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "ice-island";
    throw std::runtime_error("no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
}

}  // namespace

const std::filesystem::path& DataFolder::Path() {
    if (!resolved_.empty()) return resolved_;
    std::filesystem::path folder = override_.empty() ? DefaultFolder() : override_;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw std::runtime_error("cannot create the data folder " + folder.string() + ": " +
                                 (ec ? ec.message() : "not a directory"));
    resolved_ = std::move(folder);
    return resolved_;
}

void DataFolder::SetOverride(std::filesystem::path folder) {
    override_ = std::move(folder);
    resolved_.clear();
}

}  // namespace eng
