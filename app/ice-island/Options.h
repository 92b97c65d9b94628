// The command line of ice-island.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool logSaves = false;
    bool waitSaves = false;
    bool benchRender = false;
    bool help = false;
    bool autoplay = false;
    bool check = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    uint64_t seed = 0;
    std::string dataDir, input, scene, report, screenshot, assets;
};

// A flag that is unknown, lacks its value or has a malformed one: exit code 2 with the usage text.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options ParseOptions(int argc, char** argv);
const char* UsageText();

}  // namespace app
