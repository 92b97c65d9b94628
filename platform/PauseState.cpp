#include "platform/PauseState.h"

#include "engine/Time.h"

namespace plat {

bool PauseState::Note(const PumpResult& r, bool pauseOnFocusLoss, bool visible, bool focused) {
    const bool wasPaused = paused();
    const bool save = (r.focusLost || r.hidden || r.background) && !wasPaused;
    if (r.hidden) hidden = true;
    if (r.focusLost && pauseOnFocusLoss) unfocused = true;
    if (r.background) background = true;
    if (r.shown) hidden = false;
    if (r.focusGained) unfocused = false;
    if (r.foreground) background = false;
    if (hidden && visible) hidden = false;
    if (unfocused && focused) unfocused = false;
    // A browser tab stops its frames while hidden and hands over the hide and the show in one batch
    // when it comes back: that is a return too.
    if ((wasPaused || r.hidden || r.background) && !paused()) eng::Application::resumes++;
    return save;
}

}  // namespace plat
