// The persistent data folder the saves live in: --data-dir when given, else
// $XDG_DATA_HOME/ice-island, else ~/.local/share/ice-island. Created on first use.
#pragma once
#include <filesystem>

namespace eng {

class DataFolder {
public:
    // The folder, created if missing. Throws std::runtime_error when there is none to be had.
    static const std::filesystem::path& Path();
    // Used instead of the default from now on (the app's --data-dir); an empty path restores it.
    static void SetOverride(std::filesystem::path folder);

private:
    static inline std::filesystem::path override_;
    static inline std::filesystem::path resolved_;
};

}  // namespace eng
