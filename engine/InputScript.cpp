#include "engine/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Input.h"

namespace eng {

namespace {

constexpr int kFinger = 0;
constexpr double kTimeEpsilon = 1e-6;

struct LineParser {
    const std::string& file;
    int line;
    const std::string& text;

    [[noreturn]] void Fail(const std::string& expected) const {
        throw InputScriptError(file + ":" + std::to_string(line) + ": expected " + expected + ", found \"" + text + "\"");
    }
    double Number(const std::string& tok, const std::string& expected) const {
        char* end = nullptr;
        double v = std::strtod(tok.c_str(), &end);
        if (tok.empty() || end != tok.c_str() + tok.size() || !std::isfinite(v)) Fail(expected);
        return v;
    }
    Vec2 Pixel(const std::vector<std::string>& t, size_t at) const {
        const std::string what = "X Y screen pixels (0..540, 0..960, origin top left)";
        if (t.size() != at + 2) Fail(what);
        double x = Number(t[at], what), y = Number(t[at + 1], what);
        if (x < 0 || x > InputScript::kWidth || y < 0 || y > InputScript::kHeight) Fail(what);
        return {static_cast<float>(x), static_cast<float>(y)};
    }
};

std::string Join(const std::vector<std::string>& t, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; i++) s += (i > from ? " " : "") + t[i];
    return s;
}

Vec2 ToScreen(Vec2 p) {
    Vec2 s = Input::screenSize();
    return {p.x * s.x / InputScript::kWidth, (InputScript::kHeight - p.y) * s.y / InputScript::kHeight};
}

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
    SetPointerTouch(Input::mousePosition(), TouchPhase::Ended);
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& fileName) {
    InputScript s;
    std::set<std::string> held;  // keys down, to catch a release of a key never pressed
    bool pointerDown = false;
    double last = 0;
    std::string lastTime = "0";
    int lineNo = 0;
    std::istringstream in{std::string(text)};
    std::string raw;
    while (std::getline(in, raw)) {
        lineNo++;
        std::string body = raw.substr(0, raw.find('#'));
        if (!body.empty() && body.back() == '\r') body.pop_back();
        std::istringstream words(body);
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        if (t.empty()) continue;
        std::string shown = raw;
        if (!shown.empty() && shown.back() == '\r') shown.pop_back();
        LineParser p{fileName, lineNo, shown};

        Event e;
        e.line = lineNo;
        e.time = p.Number(t[0], "a time in seconds at the start of the line");
        if (e.time < 0) p.Fail("a time of 0 seconds or more");
        if (e.time < last) p.Fail("a time not before the previous event's " + lastTime);
        last = e.time;
        lastTime = t[0];
        if (t.size() < 2) p.Fail("a command after the time: stick, key, press, pointer, tap or quit");
        const std::string& cmd = t[1];
        if (cmd == "stick") {
            const std::string what = "stick X Y with both axes from -1 to 1";
            if (t.size() != 4) p.Fail(what);
            double x = p.Number(t[2], what), y = p.Number(t[3], what);
            if (std::abs(x) > 1 || std::abs(y) > 1) p.Fail(what);
            e.kind = Kind::Stick;
            e.value = {static_cast<float>(x), static_cast<float>(y)};
        } else if (cmd == "key") {
            if (t.size() < 4 || (t.back() != "down" && t.back() != "up")) p.Fail("key NAME down or key NAME up");
            e.key = Join(t, 2, t.size() - 1);
            e.kind = t.back() == "down" ? Kind::KeyDown : Kind::KeyUp;
            if (e.kind == Kind::KeyDown && !held.insert(e.key).second)
                p.Fail("key " + e.key + " up before it goes down again");
            if (e.kind == Kind::KeyUp && !held.erase(e.key)) p.Fail("key " + e.key + " down before it goes up");
        } else if (cmd == "press") {
            if (t.size() < 3) p.Fail("press NAME");
            e.key = Join(t, 2, t.size());
            if (held.count(e.key)) p.Fail("key " + e.key + " up before it is pressed");
            e.kind = Kind::Press;
        } else if (cmd == "pointer") {
            std::string sub = t.size() > 2 ? t[2] : "";
            if (sub == "down") {
                if (pointerDown) p.Fail("pointer up before the next pointer down");
                e.kind = Kind::PointerDown;
                e.value = p.Pixel(t, 3);
                pointerDown = true;
            } else if (sub == "move") {
                e.kind = Kind::PointerMove;
                e.value = p.Pixel(t, 3);
            } else if (sub == "up") {
                if (t.size() != 3) p.Fail("pointer up with nothing after it");
                if (!pointerDown) p.Fail("pointer down before pointer up");
                e.kind = Kind::PointerUp;
                pointerDown = false;
            } else {
                p.Fail("pointer down X Y, pointer move X Y or pointer up");
            }
        } else if (cmd == "tap") {
            if (pointerDown) p.Fail("pointer up before a tap");
            e.kind = Kind::Tap;
            e.value = p.Pixel(t, 2);
        } else if (cmd == "quit") {
            if (t.size() != 2) p.Fail("quit with nothing after it");
            e.kind = Kind::Quit;
        } else {
            p.Fail("a command after the time: stick, key, press, pointer, tap or quit");
        }
        s.events_.push_back(std::move(e));
    }
    return s;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputScriptError(file.string() + ": cannot be read: expected an input script there");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

void InputScript::Apply(double now) {
    std::set<std::string> changed;
    bool pointerChanged = false;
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
    while (!quit_ && next_ < events_.size() && events_[next_].time <= now + kTimeEpsilon) {
        const Event& e = events_[next_];
        bool keyEvent = e.kind == Kind::KeyDown || e.kind == Kind::KeyUp || e.kind == Kind::Press;
        bool pointerEvent = e.kind == Kind::PointerDown || e.kind == Kind::PointerMove || e.kind == Kind::PointerUp ||
                            e.kind == Kind::Tap;
        if ((keyEvent && changed.count(e.key)) || (pointerEvent && pointerChanged)) break;  // next frame
        switch (e.kind) {
            case Kind::Stick:
                stick_ = e.value;
                holdStick_ = true;
                break;
            case Kind::KeyDown: Input::SetKey(e.key, true); break;
            case Kind::KeyUp: Input::SetKey(e.key, false); break;
            case Kind::Press:
                Input::SetKey(e.key, true);
                releaseKeys_.push_back(e.key);
                break;
            case Kind::PointerDown: PointerDown(e.value); break;
            case Kind::PointerMove: {
                Vec2 s = ToScreen(e.value);
                Input::SetMousePosition(s);
                if (Input::GetMouseButton(0)) SetPointerTouch(s, TouchPhase::Moved);
                break;
            }
            case Kind::PointerUp: PointerUp(); break;
            case Kind::Tap:
                PointerDown(e.value);
                releasePointer_ = true;
                break;
            case Kind::Quit: quit_ = true; break;
        }
        if (keyEvent) changed.insert(e.key);
        if (pointerEvent) pointerChanged = true;
        next_++;
    }
    // Written every frame: a window's own keyboard and controller write the axes every frame too.
    if (holdStick_) Input::SetAxes(stick_);
}

}  // namespace eng
