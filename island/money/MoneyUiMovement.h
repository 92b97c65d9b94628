// A screen-space note: flies from where it appeared to the wallet's label in 1 s with a sideways
// swing, and pays into the wallet when it arrives.
#pragma once
#include "engine/GameObject.h"
#include "engine/Task.h"

class MoneyUiMovement : public eng::Component {
public:
    static constexpr float PI = 3.1415927f;
    static constexpr int kNoteValue = 6;
    static constexpr float kFlightDuration = 1;

    // Sideways swing, in the label's local units.
    float width = 0;

    // Run by the note itself: note->StartTask(note->MoveUI(parent, true)).
    eng::Task MoveUI(eng::Transform* itemParent, bool isLeft);
    void SmoothMovementInfoUI(eng::Transform* itemParent);

    template <class F> static void Reflect(F& f) { f("width", &MoneyUiMovement::width); }
};
