// Why the window's loop is paused, read from the window's events: it runs again once every reason is
// gone, and each return from hidden or from the background counts as a resume, which earnings while
// away listen for.
#pragma once
#include "platform/sdl/EventPump.h"

namespace plat {

struct PauseState {
    bool hidden = false, unfocused = false, background = false;
    bool paused() const { return hidden || unfocused || background; }

    // One pump's events, with the window's own flags after them (window managers differ in which
    // events they send on the way back; the flags settle it). True when the game should save now:
    // it is about to be paused or sent away.
    bool Note(const PumpResult& r, bool pauseOnFocusLoss, bool visible, bool focused);
};

}  // namespace plat
