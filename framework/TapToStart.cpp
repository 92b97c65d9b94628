#include "framework/TapToStart.h"

#include "engine/Input.h"

void TapToStart::Update() {
    // A touch drives mouse button 0 as well.
    if (!eng::Input::GetMouseButtonDown(0)) return;
    if (!OnClick.Empty()) OnClick.Invoke();
    // Hidden, it sees no further taps.
    gameObject()->SetActive(false);
}
