/*
 * Decides whether a string names a key and, if not, finds the name it was probably meant to be.
 * Both jobs use one sorted table of the longer names; single characters are not in it and are
 * judged by rule. The input script parser calls IsKeyName first and asks SuggestKeyName only for
 * its error message.
 */
#include "engine/KeyNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>
#include <string_view>
#include <vector>

namespace eng {

namespace {

// The names of a keyboard's keys longer than one character, written as the window's key events
// name them; a test in tests/platform keeps this list equal to what SDL says.
constexpr std::array<std::string_view, 178> kNamedKeys = {
    "AC Back",
    "AC Bookmarks",
    "AC Forward",
    "AC Home",
    "AC Refresh",
    "AC Search",
    "AC Stop",
    "Again",
    "AltErase",
    "App1",
    "App2",
    "Application",
    "AudioFastForward",
    "AudioMute",
    "AudioNext",
    "AudioPlay",
    "AudioPrev",
    "AudioRewind",
    "AudioStop",
    "Backspace",
    "BrightnessDown",
    "BrightnessUp",
    "Calculator",
    "Call",
    "Cancel",
    "CapsLock",
    "Clear",
    "Clear / Again",
    "Computer",
    "Copy",
    "CrSel",
    "CurrencySubUnit",
    "CurrencyUnit",
    "Cut",
    "DecimalSeparator",
    "Delete",
    "DisplaySwitch",
    "Down",
    "Eject",
    "End",
    "EndCall",
    "Escape",
    "ExSel",
    "Execute",
    "F1",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "F16",
    "F17",
    "F18",
    "F19",
    "F2",
    "F20",
    "F21",
    "F22",
    "F23",
    "F24",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "Find",
    "Help",
    "Home",
    "Insert",
    "KBDIllumDown",
    "KBDIllumToggle",
    "KBDIllumUp",
    "Keypad !",
    "Keypad #",
    "Keypad %",
    "Keypad &",
    "Keypad &&",
    "Keypad (",
    "Keypad )",
    "Keypad *",
    "Keypad +",
    "Keypad +/-",
    "Keypad ,",
    "Keypad -",
    "Keypad .",
    "Keypad /",
    "Keypad 0",
    "Keypad 00",
    "Keypad 000",
    "Keypad 1",
    "Keypad 2",
    "Keypad 3",
    "Keypad 4",
    "Keypad 5",
    "Keypad 6",
    "Keypad 7",
    "Keypad 8",
    "Keypad 9",
    "Keypad :",
    "Keypad <",
    "Keypad =",
    "Keypad = (AS400)",
    "Keypad >",
    "Keypad @",
    "Keypad A",
    "Keypad B",
    "Keypad Backspace",
    "Keypad Binary",
    "Keypad C",
    "Keypad Clear",
    "Keypad ClearEntry",
    "Keypad D",
    "Keypad Decimal",
    "Keypad E",
    "Keypad Enter",
    "Keypad F",
    "Keypad Hexadecimal",
    "Keypad MemAdd",
    "Keypad MemClear",
    "Keypad MemDivide",
    "Keypad MemMultiply",
    "Keypad MemRecall",
    "Keypad MemStore",
    "Keypad MemSubtract",
    "Keypad Octal",
    "Keypad Space",
    "Keypad Tab",
    "Keypad XOR",
    "Keypad ^",
    "Keypad {",
    "Keypad |",
    "Keypad ||",
    "Keypad }",
    "Left",
    "Left Alt",
    "Left Ctrl",
    "Left GUI",
    "Left Shift",
    "Mail",
    "MediaSelect",
    "Menu",
    "ModeSwitch",
    "Mute",
    "Numlock",
    "Oper",
    "Out",
    "PageDown",
    "PageUp",
    "Paste",
    "Pause",
    "Power",
    "PrintScreen",
    "Prior",
    "Return",
    "Right",
    "Right Alt",
    "Right Ctrl",
    "Right GUI",
    "Right Shift",
    "ScrollLock",
    "Select",
    "Separator",
    "Sleep",
    "SoftLeft",
    "SoftRight",
    "Space",
    "Stop",
    "SysReq",
    "Tab",
    "ThousandsSeparator",
    "Undo",
    "Up",
    "VolumeDown",
    "VolumeUp",
    "WWW",
};

}  // namespace

// The span points at the constant table, so it stays valid for the whole run of the program.
std::span<const std::string_view> NamedKeys() { return kNamedKeys; }

bool IsKeyName(std::string_view name) {
    if (name.size() == 1) {
        // A key that types one character is named by it, letters in upper case.
        const auto c = static_cast<unsigned char>(name[0]);
        // Accepts 0x21 to 0x7E except lower case. The space character is refused because that key
        // goes by the name "Space".
        return c > 0x20 && c < 0x7F && !(c >= 'a' && c <= 'z');
    }
    if (!name.empty() && static_cast<unsigned char>(name[0]) >= 0xC2) {
        // One character past ASCII (a key of another layout): a single well-formed UTF-8 sequence.
        const auto c = static_cast<unsigned char>(name[0]);
        // The first byte tells the length of the sequence: 2 bytes below 0xE0, 3 below 0xF0,
        // otherwise 4. For C3 89 it is 2, and 89 has the 10xxxxxx form of a following byte, so the
        // name is accepted.
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (name.size() == n && c <= 0xF4 &&
            std::all_of(name.begin() + 1, name.end(), [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }))
            return !(c == 0xC2 && static_cast<unsigned char>(name[1]) < 0xA0);  // not a C1 control
    }
    // The binary search needs the table in byte order, upper case before lower ("ExSel" before
    // "Execute"). A name added out of order could be missed.
    return std::binary_search(kNamedKeys.begin(), kNamedKeys.end(), name);
}

std::string SuggestKeyName(std::string_view name) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        // The cast matters: tolower is undefined for negative values, which a plain char past
        // ASCII can have.
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string want = lower(name);
    // Single letters are not in the table, so they are answered here: 'a' is 97, and 97 - 32 is
    // 'A'.
    if (want.size() == 1 && want[0] >= 'a' && want[0] <= 'z') return std::string(1, static_cast<char>(want[0] - 32));
    std::string best;
    size_t bestD = SIZE_MAX;
    for (std::string_view k : kNamedKeys) {
        const std::string have = lower(k);
        // Only the case differs, as in "SPACE", so no distance is needed.
        if (have == want) return std::string(k);
        // Edit distance with swaps of neighbours ("Spcae"), three rows at a time.
        const size_t m = have.size();
        std::vector<size_t> prev2(m + 1), prev(m + 1), row(m + 1);
        // Row 0: reaching the first j characters of the name from nothing takes j insertions.
        for (size_t j = 0; j <= m; j++) prev[j] = j;
        for (size_t i = 1; i <= want.size(); i++) {
            row[0] = i;
            for (size_t j = 1; j <= m; j++) {
                const size_t cost = want[i - 1] == have[j - 1] ? 0 : 1;
                // The cheapest of dropping a typed character, adding a missing one, and matching
                // or replacing one.
                row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
                // Two swapped neighbours cost 1, counted from two rows back. For "spcae" against
                // "space" at i = j = 4 that is prev2[2] + 1 = 1; as two replacements it would cost
                // 2, too much for a five-letter word.
                if (i > 1 && j > 1 && want[i - 1] == have[j - 2] && want[i - 2] == have[j - 1])
                    row[j] = std::min(row[j], prev2[j - 2] + 1);
            }
            // Rotates the rows: the finished row becomes prev, the one before it prev2, and the
            // oldest is overwritten next.
            std::swap(prev2, prev);
            std::swap(prev, row);
        }
        // After the rotation the last finished row is in prev, so its last cell is the full
        // distance. On a tie the name earlier in the table stays.
        if (prev[m] < bestD) {
            bestD = prev[m];
            best = k;
        }
    }
    // One slip, or two in a long name; further than that is no typo.
    if (bestD > 2 || (bestD == 2 && want.size() < 6)) best.clear();
    // "Bakspac" is two slips from "Backspace" and long enough to be suggested. An empty result
    // means no suggestion, and the script parser then leaves the hint out.
    return best;
}

}  // namespace eng
