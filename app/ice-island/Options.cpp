/*
 * Reads the command line in one pass from left to right and returns it as one Options value, or
 * throws UsageError at the first thing it cannot accept. ParseOptions splits each "--flag=value"
 * argument, and the branch that matches the flag then either asks for a value or refuses one.
 * Number texts go through small converters that accept a text when the whole of it is a number in
 * range. Paths and scene names are passed on as text and are not looked up on disk here. UsageText
 * is what the program's main function prints for --help and after a UsageError.
 */
#include "app/ice-island/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// Both checks on the result matter: from_chars stops quietly at the first character it cannot use,
// so "12x" gives n = 12 with end at the x, and the comparison with the end of the text refuses it.
// An empty text or a number too big for 64 bits comes back as an error in ec.
int64_t PositiveInt(const std::string& flag, const std::string& v) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 1)
        throw UsageError(flag + " needs a whole number of 1 or more, not \"" + v + "\"");
    return n;
}

double PositiveSeconds(const std::string& flag, const std::string& v) {
    char* end = nullptr;
    // strtod leaves end where it stopped reading, so "1.5s" is refused for the s left over. An
    // empty text needs its own test, because there end already equals the end of the text. strtod
    // also reads "nan", which would pass both range comparisons, so isfinite has to catch it.
    double s = std::strtod(v.c_str(), &end);
    // A week of simulated time is far beyond any test or demo, and keeps the frame count exact.
    if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(s) || s <= 0 || s > 604800)
        throw UsageError(flag + " needs a number of seconds above 0, not \"" + v + "\"");
    return s;
}

// Unlike PositiveInt this accepts 0. from_chars takes no minus sign for an unsigned type, so "-1"
// is an error and does not wrap round to the largest seed.
uint64_t Seed(const std::string& v) {
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size())
        throw UsageError("--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\"");
    return n;
}

}  // namespace

const char* UsageText() {
    // The adjacent literals join into one static string, so the returned pointer stays valid for
    // the whole run and nobody frees it.
    return "usage: ice-island [options]\n"
           "  --headless          run without a window, 1/60 s frames as fast as possible\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time (headless default: 10)\n"
           "  --seed N            seed of the game's random numbers (default 0)\n"
           "  --data-dir DIR      folder for saves (default $XDG_DATA_HOME/ice-island,\n"
           "                      else ~/.local/share/ice-island)\n"
           "  --input FILE        play an input script (see README)\n"
           "  --scene NAME        start in scene NAME (assets/scenes/NAME.json) or a .json file\n"
           "                      instead of the logo and then the game scene\n"
           "  --report FILE       write the run's summary as JSON\n"
           "  --autoplay          let the game's own player play (seeded by --seed); in a window\n"
           "                      a touch, click or key hands the game back to you\n"
           "  --check             check the island's bookkeeping after every frame; a broken rule\n"
           "                      stops the run (exit 1) naming the rule and the frame\n"
           "  --log-saves         print \"saved <file> <sha256>\" on stderr for every save written\n"
           "  --wait-saves        wait for each save to reach the disk (the same writes on any machine)\n"
           "  --screenshot FILE   write a PNG of the frame --frames N ends on (window runs)\n"
           "  --bench-render      print frame CPU time, draw calls and cold start at the end (window runs)\n"
           "  --assets DIR        the assets folder (default: the source tree's assets/, or $ICE_ASSETS)\n"
           "  --help              show this text\n";
}

// A flag given twice keeps its last value. --help just sets its field and parsing goes on, so a
// bad option after it still ends in a UsageError instead of the help text.
Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // The split is at the first '=', so "--input=a=b" becomes the flag "--input" with the
        // value "a=b". An argument with a single dash is not split: "-h=1" stays whole and ends as
        // an unknown option.
        if (arg.rfind("--", 0) == 0)
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        // Without an inline value this takes the next argument and moves the loop's own i past it,
        // so it must be called at most once per flag. A next argument that starts with "--" counts
        // as a forgotten value: "--report --check" is refused, while "--report=--check" names a
        // file. A single dash gets through, so "--frames -5" is turned down later by PositiveInt.
        auto takesValue = [&](const char* what) -> std::string {
            if (inlineValue) {
                if (value.empty()) throw UsageError(arg + " needs " + what);
                return value;
            }
            if (i + 1 >= argc) throw UsageError(arg + " needs " + what);
            std::string v = argv[++i];
            if (v.empty() || v.rfind("--", 0) == 0) throw UsageError(arg + " needs " + what + ", not \"" + v + "\"");
            return v;
        };
        // Tests the flag and not the text, so "--headless=" is refused just like "--headless=1".
        auto noValue = [&] {
            if (inlineValue) throw UsageError(arg + " takes no value");
        };
        if (arg == "--headless") {
            noValue();
            o.headless = true;
        } else if (arg == "--wait-saves") {
            noValue();
            o.waitSaves = true;
        } else if (arg == "--log-saves") {
            noValue();
            o.logSaves = true;
        } else if (arg == "--bench-render") {
            noValue();
            o.benchRender = true;
        } else if (arg == "--help" || arg == "-h") {
            noValue();
            o.help = true;
        } else if (arg == "--frames") {
            o.frames = PositiveInt(arg, takesValue("a number of frames"));
        } else if (arg == "--seconds") {
            o.seconds = PositiveSeconds(arg, takesValue("a number of seconds"));
        } else if (arg == "--seed") {
            o.seed = Seed(takesValue("a number"));
        } else if (arg == "--data-dir") {
            o.dataDir = takesValue("a folder");
        } else if (arg == "--input") {
            o.input = takesValue("an input script file");
        } else if (arg == "--scene") {
            o.scene = takesValue("a scene name");
        } else if (arg == "--report") {
            o.report = takesValue("a file to write");
        } else if (arg == "--screenshot") {
            o.screenshot = takesValue("a PNG file to write");
        } else if (arg == "--assets") {
            o.assets = takesValue("a folder");
        } else if (arg == "--autoplay") {
            noValue();
            o.autoplay = true;
        } else if (arg == "--check") {
            noValue();
            o.check = true;
        } else if (arg.rfind("-", 0) == 0) {
            // By now any "=value" has been cut off, so "--foo=3" is reported as "--foo".
            throw UsageError("unknown option \"" + arg + "\"");
        } else {
            throw UsageError("unexpected argument \"" + arg + "\"");
        }
    }
    // Tested after the loop so that the order of the two flags does not matter. These are tests
    // for presence, since the converters already refuse 0.
    if (o.frames && o.seconds) throw UsageError("give --frames or --seconds, not both");
    return o;
}

}  // namespace app
