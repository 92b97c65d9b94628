// A screen-space note: flies from where it appeared to the wallet's label in 1 s with a sideways
// swing, and pays into the wallet when it arrives.
#pragma once
#include "engine/GameObject.h"
#include "engine/Task.h"

class MoneyDepot;

class MoneyUiMovement : public eng::Component {
public:
    static constexpr float PI = 3.1415927f;
    static constexpr int kNoteValue = 6;
    static constexpr float kFlightDuration = 1;

    // Sideways swing, in the label's local units.
    float width = 0;
    // The depot still counting the note; told right before the wallet's write, so the note leaves
    // the depot's saved count in the same write that pays it. Not scene data.
    eng::Ref<MoneyDepot> fromDepot;

    // Run by the note itself: note->StartTask(note->MoveUI(parent, true)).
    eng::Task MoveUI(eng::Transform* itemParent, bool isLeft);
    void SmoothMovementInfoUI(eng::Transform* itemParent);

    template <class F> static void Reflect(F& f) { f("width", &MoneyUiMovement::width); }
};
