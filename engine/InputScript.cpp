/*
 * Turns a text script into a time-ordered list of events and plays them into Input, frame by
 * frame. Parse and Load both cut the text into lines and hand each to one Builder, which checks it
 * against what earlier lines left held and appends at most one event. Apply then walks that list
 * with a single forward cursor, so it relies on the times never decreasing. A press or tap is
 * stored as one event, and its release is queued for the next Apply call. Pointer events drive the
 * mouse position, mouse button 0 and one touch together.
 */
#include "engine/InputScript.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/Input.h"
#include "engine/KeyNames.h"
#include "engine/Quote.h"
#include "engine/RegularFile.h"
#include "engine/Time.h"

namespace eng {

namespace {

constexpr int kFinger = 0;
const std::string kNoKey;

struct LineParser {
    const std::string& file;
    int line;
    std::string_view text;

    [[noreturn]] void Fail(const std::string& expected) const {
        throw InputScriptError(file + ":" + std::to_string(line) + ": expected " + expected + ", found " +
                               Quoted(text));
    }
    // strtod needs a terminated string, which a view is not, so the word is copied, at most 64
    // characters of it. The whole word must be consumed: "1.5x" fails, and so do "nan", "inf" and
    // an overflowing "1e999".
    double Number(std::string_view word, const std::string& expected) const {
        const std::string tok(word.substr(0, 64));
        char* end = nullptr;
        double v = std::strtod(tok.c_str(), &end);
        if (tok.empty() || word.size() > 64 || end != tok.c_str() + tok.size() || !std::isfinite(v)) Fail(expected);
        return v;
    }
    // The pixels must be the last two words. Checking the count first is what makes t[at] and t[at
    // + 1] valid; a stray extra word fails too.
    Vec2 Pixel(const std::vector<std::string_view>& t, size_t at) const {
        const std::string what = "X Y screen pixels (0..540, 0..960, origin top left)";
        if (t.size() != at + 2) Fail(what);
        double x = Number(t[at], what), y = Number(t[at + 1], what);
        if (x < 0 || x > InputScript::kWidth || y < 0 || y > InputScript::kHeight) Fail(what);
        return {static_cast<float>(x), static_cast<float>(y)};
    }
};

// Scales to the real screen and flips y, since scripts count from the top and Input from the
// bottom. On a 1080x1920 screen, (270, 240) becomes (540, (960 - 240) * 1920 / 960) = (540, 1440).
Vec2 ToScreen(Vec2 p) {
    Vec2 s = Input::screenSize();
    return {p.x * s.x / InputScript::kWidth, (InputScript::kHeight - p.y) * s.y / InputScript::kHeight};
}

// Input replaces its touch list as a whole, so this edits a copy and writes it back. Touches of
// other fingers survive, and finger 0 keeps a single entry.
void SetPointerTouch(Vec2 pos, TouchPhase phase) {
    std::vector<Touch> touches = Input::touches();
    auto it = std::find_if(touches.begin(), touches.end(), [](const Touch& t) { return t.fingerId == kFinger; });
    if (it == touches.end()) {
        touches.push_back({kFinger, pos, phase});
    } else {
        it->position = pos;
        it->phase = phase;
    }
    Input::SetTouches(std::move(touches));
}

void PointerDown(Vec2 p) {
    Vec2 s = ToScreen(p);
    Input::SetMousePosition(s);
    Input::SetMouseButton(0, true);
    SetPointerTouch(s, TouchPhase::Began);
}

void PointerUp() {
    Input::SetMouseButton(0, false);
    // An up event carries no position, so the touch ends where the pointer last was. That position
    // is already in screen pixels and must not go through ToScreen again.
    SetPointerTouch(Input::mousePosition(), TouchPhase::Ended);
}

}  // namespace

// Builds a script line by line, with what the lines so far left held.
class InputScript::Builder {
public:
    Builder(InputScript& s, const std::string& file) : s_(s), file_(file) {}

    void Line(std::string_view raw, int lineNo) {
        // Lines are split at the newline alone, so a file with CRLF endings still has a carriage
        // return here.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        LineParser p{file_, lineNo, raw};
        if (raw.size() > kMaxLine) p.Fail("a line of at most " + std::to_string(kMaxLine) + " characters");
        std::vector<std::string_view> t = Words(raw.substr(0, raw.find('#')));
        if (t.empty()) return;

        Event e;
        e.line = lineNo;
        e.time = p.Number(t[0], "a time in seconds at the start of the line");
        if (e.time < 0) p.Fail("a time of 0 seconds or more");
        // Equal times are allowed and play in file order. An earlier time is refused because Apply
        // stops at the first event that is not yet due.
        if (e.time < last_) p.Fail("a time not before the previous event's " + lastTime_);
        last_ = e.time;
        lastTime_ = std::string(t[0]);
        if (t.size() < 2) p.Fail("a command after the time: stick, key, press, pointer, tap or quit");
        const std::string_view cmd = t[1];
        if (cmd == "stick") {
            const std::string what = "stick X Y with both axes from -1 to 1";
            if (t.size() != 4) p.Fail(what);
            double x = p.Number(t[2], what), y = p.Number(t[3], what);
            if (std::abs(x) > 1 || std::abs(y) > 1) p.Fail(what);
            e.kind = Kind::Stick;
            e.value = {static_cast<float>(x), static_cast<float>(y)};
        } else if (cmd == "key") {
            if (t.size() < 4 || (t.back() != "down" && t.back() != "up")) p.Fail("key NAME down or key NAME up");
            const std::string key = KeyName(p, t, 2, t.size() - 1);
            e.kind = t.back() == "down" ? Kind::KeyDown : Kind::KeyUp;
            // held_ follows the script, not the real keyboard: insert fails for a key already
            // down, and erase below returns 0 for one that is not, so downs and ups must alternate
            // per key.
            if (e.kind == Kind::KeyDown && !held_.insert(key).second)
                p.Fail("key " + key + " up before it goes down again");
            if (e.kind == Kind::KeyUp && !held_.erase(key)) p.Fail("key " + key + " down before it goes up");
            e.keyIndex = Intern(p, key);
        } else if (cmd == "press") {
            if (t.size() < 3) p.Fail("press NAME");
            const std::string key = KeyName(p, t, 2, t.size());
            // A press releases itself, so it is not entered in held_; it would clash only with a
            // key an earlier line holds down.
            if (held_.count(key)) p.Fail("key " + key + " up before it is pressed");
            e.kind = Kind::Press;
            e.keyIndex = Intern(p, key);
        } else if (cmd == "pointer") {
            const std::string_view sub = t.size() > 2 ? t[2] : "";
            if (sub == "down") {
                if (pointerDown_) p.Fail("pointer up before the next pointer down");
                e.kind = Kind::PointerDown;
                e.value = p.Pixel(t, 3);
                pointerDown_ = true;
            } else if (sub == "move") {
                // A move needs no pointer down before it; with the button up, Apply changes only
                // the mouse position.
                e.kind = Kind::PointerMove;
                e.value = p.Pixel(t, 3);
            } else if (sub == "up") {
                if (t.size() != 3) p.Fail("pointer up with nothing after it");
                if (!pointerDown_) p.Fail("pointer down before pointer up");
                e.kind = Kind::PointerUp;
                pointerDown_ = false;
            } else {
                p.Fail("pointer down X Y, pointer move X Y or pointer up");
            }
        } else if (cmd == "tap") {
            // A tap brings its own release, so it needs the pointer up beforehand and leaves
            // pointerDown_ false.
            if (pointerDown_) p.Fail("pointer up before a tap");
            e.kind = Kind::Tap;
            e.value = p.Pixel(t, 2);
        } else if (cmd == "quit") {
            if (t.size() != 2) p.Fail("quit with nothing after it");
            e.kind = Kind::Quit;
        } else {
            p.Fail("a command after the time: stick, key, press, pointer, tap or quit");
        }
        s_.events_.push_back(e);
    }

private:
    // The words are views into the caller's line, valid only while that line is unchanged;
    // whatever must last longer is copied.
    static std::vector<std::string_view> Words(std::string_view body) {
        std::vector<std::string_view> t;
        size_t i = 0;
        while (i < body.size()) {
            while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) i++;
            size_t start = i;
            while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) i++;
            if (i > start) t.push_back(body.substr(start, i - start));
        }
        return t;
    }

    // Words `from`..`to` as one key name, which must be one the window can give.
    static std::string KeyName(const LineParser& p, const std::vector<std::string_view>& t, size_t from, size_t to) {
        std::string name;
        // Joins the words with one space each, so extra spaces between them do not matter. `to` is
        // exclusive: in "1.5 key Keypad 0 down" the range 2 to 4 gives "Keypad 0".
        for (size_t i = from; i < to; i++) (name += i > from ? " " : "") += t[i];
        if (!IsKeyName(name)) {
            const std::string guess = SuggestKeyName(name);
            p.Fail("a key name as the window gives it, such as A, Space, Left or Keypad 0" +
                   (guess.empty() ? std::string() : " (did you mean \"" + guess + "\"?)"));
        }
        return name;
    }

    // Stores each distinct name once and returns its index, which lets an Event hold two bytes
    // instead of a string. Indexes run from 0 to 65535, so the 65537th name is refused.
    uint16_t Intern(const LineParser& p, const std::string& key) {
        auto& names = s_.keyNames_;
        auto it = std::find(names.begin(), names.end(), key);
        if (it != names.end()) return static_cast<uint16_t>(it - names.begin());
        if (names.size() > UINT16_MAX) p.Fail("at most 65536 different keys");
        names.push_back(key);
        return static_cast<uint16_t>(names.size() - 1);
    }

    InputScript& s_;
    // A reference, so the file name given to the constructor must outlive the Builder.
    const std::string& file_;
    std::set<std::string> held_;  // keys down, to catch a release of a key never pressed
    bool pointerDown_ = false;
    double last_ = 0;
    // The time as the script spelled it, so that the error message quotes it unchanged.
    std::string lastTime_ = "0";
};

InputScript InputScript::Parse(std::string_view text, const std::string& fileName) {
    InputScript s;
    Builder b(s, fileName);
    int lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        b.Line(text.substr(start, end - start), ++lineNo);
        // Steps over the newline. With no newline left, end is text.size() and this ends the loop,
        // so a final line without one is still parsed.
        start = end + 1;
    }
    return s;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::string why;
    const int fd = OpenRegularFile(file, why);
    if (fd < 0) throw InputScriptError(name + ": cannot be read: expected an input script there (" + why + ")");
    InputScript s;
    Builder b(s, name);
    // Read in blocks, holding one line at a time: a long line stops at kMaxLine + 1 characters.
    std::string line, block(64 * 1024, '\0');
    int lineNo = 0;
    try {
        for (;;) {
            const ssize_t n = ::read(fd, block.data(), block.size());
            // A signal interrupted the read before it delivered anything; try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw InputScriptError(name + ": cannot be read: " + std::strerror(errno));
            if (n == 0) break;
            std::string_view rest(block.data(), static_cast<size_t>(n));
            while (!rest.empty()) {
                const size_t nl = rest.find('\n');
                const std::string_view piece = rest.substr(0, nl);
                // Keeping one character over the limit lets Line see that the line is too long.
                // The line never grows past kMaxLine + 1, so the subtraction cannot wrap below
                // zero.
                line.append(piece.substr(0, std::min(piece.size(), kMaxLine + 1 - line.size())));
                // The block ended inside a line: what was read stays in `line`, and the next block
                // continues it.
                if (nl == std::string_view::npos) break;
                b.Line(line, ++lineNo);
                line.clear();
                rest.remove_prefix(nl + 1);
            }
        }
        // The last line may lack a newline.
        if (!line.empty()) b.Line(line, ++lineNo);
    } catch (...) {
        ::close(fd);
        // Line throws on a bad script, so the descriptor is closed on this path as well before the
        // error goes on to the caller.
        throw;
    }
    ::close(fd);
    s.events_.shrink_to_fit();
    return s;
}

void InputScript::Apply(double now) {
    // Compared on the tick clock: an event at 0.35 s plays in the frame that starts at 0.35 s.
    const int64_t nowTick = Time::ToTicks(now);
    std::set<std::string> changed;
    bool pointerChanged = false;
    // Releases go first and count as this frame's change of the key. Two presses of Space due
    // together therefore play as down, up, down, up over four frames.
    for (auto& k : releaseKeys_) {
        Input::SetKey(k, false);
        changed.insert(k);
    }
    releaseKeys_.clear();
    if (releasePointer_) {
        PointerUp();
        releasePointer_ = false;
        pointerChanged = true;
    }
    // Events play strictly in order: when one has to wait for the next frame, those behind it wait
    // too, even if they concern another key.
    while (!quit_ && next_ < events_.size() && Time::ToTicks(events_[next_].time) <= nowTick) {
        const Event& e = events_[next_];
        bool keyEvent = e.kind == Kind::KeyDown || e.kind == Kind::KeyUp || e.kind == Kind::Press;
        bool pointerEvent = e.kind == Kind::PointerDown || e.kind == Kind::PointerMove || e.kind == Kind::PointerUp ||
                            e.kind == Kind::Tap;
        // keyIndex has a meaning only for key events; the others need something for the reference
        // to bind to.
        const std::string& key = keyEvent ? keyNames_[e.keyIndex] : kNoKey;
        if ((keyEvent && changed.count(key)) || (pointerEvent && pointerChanged)) break;  // next frame
        switch (e.kind) {
            case Kind::Stick:
                // Stick events have no once-a-frame limit: of several due together, the last one
                // wins.
                stick_ = e.value;
                holdStick_ = true;
                break;
            case Kind::KeyDown: Input::SetKey(key, true); break;
            case Kind::KeyUp: Input::SetKey(key, false); break;
            case Kind::Press:
                Input::SetKey(key, true);
                releaseKeys_.push_back(key);
                break;
            case Kind::PointerDown: PointerDown(e.value); break;
            case Kind::PointerMove: {
                Vec2 s = ToScreen(e.value);
                Input::SetMousePosition(s);
                // Without the button held there is no finger on the screen, so a move must not
                // create a touch.
                if (Input::GetMouseButton(0)) SetPointerTouch(s, TouchPhase::Moved);
                break;
            }
            case Kind::PointerUp: PointerUp(); break;
            case Kind::Tap:
                PointerDown(e.value);
                // The next Apply lifts the pointer, which keeps the tap visible as held for this
                // frame.
                releasePointer_ = true;
                break;
            // Ends the loop through its condition; later events are not played, though a pending
            // release still happens on the next Apply.
            case Kind::Quit: quit_ = true; break;
        }
        if (keyEvent) changed.insert(key);
        if (pointerEvent) pointerChanged = true;
        next_++;
    }
    // Written every frame: a window's own keyboard and controller write the axes every frame too.
    if (holdStick_) Input::SetAxes(stick_);
}

}  // namespace eng
