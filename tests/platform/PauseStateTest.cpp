// The window's pause and resume bookkeeping: every way of leaving the game and coming back counts
// one resume (earnings while away are paid on it), however the events are batched.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Time.h"
#include "platform/PauseState.h"

namespace {

using plat::PauseState;
using plat::PumpResult;

struct Pump {
    PumpResult events;
    bool visible = true, focused = true;  // the window's flags after the events
};

TEST(PauseState, EachWayAwayAndBackCountsOneResumeAndSavesOnTheWayOut) {
    PumpResult hide, show, both, away, back, blur, focus, blurAndFocus;
    hide.hidden = true;
    show.shown = true;
    both.hidden = both.shown = true;
    away.background = true;
    back.foreground = true;
    blur.focusLost = true;
    focus.focusGained = true;
    blurAndFocus.focusLost = blurAndFocus.focusGained = true;
    struct Case {
        const char* name;
        bool pauseOnFocusLoss;
        std::vector<Pump> pumps;
        int resumes, saves;
        bool pausedBetween;  // after the first pump
    } cases[] = {
        {"hidden, then shown", false, {{hide, false}, {show}}, 1, 1, true},
        // A browser tab queues both while its frames stop.
        {"hidden and shown in one batch", false, {{both}}, 1, 1, false},
        {"hidden, then only the window's flag says visible", false, {{hide, false}, {}}, 1, 1, true},
        {"sent to the background and back", false, {{away}, {back}}, 1, 1, true},
        {"another window, pausing on focus loss", true, {{blur, true, false}, {focus}}, 1, 1, true},
        {"another window, playing on", false, {{blur, true, false}, {focus}}, 0, 1, false},
        {"focus lost and back in one batch", true, {{blurAndFocus}}, 0, 1, false},
        {"hidden twice before coming back", false, {{hide, false}, {hide, false}, {show}}, 1, 1, true},
        {"nothing happens", false, {{}, {}}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PauseState s;
        const int64_t before = eng::Application::resumes;
        int saves = 0;
        for (size_t i = 0; i < c.pumps.size(); i++) {
            const Pump& p = c.pumps[i];
            if (s.Note(p.events, c.pauseOnFocusLoss, p.visible, p.focused)) saves++;
            if (i == 0) {
                EXPECT_EQ(s.paused(), c.pausedBetween);
            }
        }
        EXPECT_FALSE(s.paused());
        EXPECT_EQ(eng::Application::resumes - before, c.resumes);
        EXPECT_EQ(saves, c.saves);
    }
}

}  // namespace
