/*
 * Turns taps on the settings buttons into GameSettings changes and shows the result in the labels.
 * Awake registers the handlers by name, Start applies the settings and hides the panel, and
 * OnDestroy removes the handlers by those names. The panel stores no setting itself: a toggle
 * reads the current value, calls a setter that applies and saves it, then calls Refresh.
 */
#include "framework/SettingsPanel.h"

#include "engine/Reflect.h"
#include "engine/Sound.h"
#include "framework/Settings.h"

namespace Quarn::Core {

bool SettingsPanel::isOpen() const {
    return panel->activeSelf();
}

void SettingsPanel::Open() {
    panel->SetActive(true);
    // The sound may have been muted or unmuted while the panel was closed, so the labels are
    // rewritten on opening.
    Refresh();
}

void SettingsPanel::Close() {
    panel->SetActive(false);
}

void SettingsPanel::Toggle() {
    if (isOpen())
        Close();
    else
        Open();
}

void SettingsPanel::ToggleHaptics() {
    auto& s = GameSettings::Current();
    s.SetHaptics(!s.haptics);
    Refresh();
}

void SettingsPanel::NextFrameRate() {
    auto& s = GameSettings::Current();
    s.SetFrameRateCap(NextFrameRateCap(s.frameRateCap));
    Refresh();
}

void SettingsPanel::ToggleMute() {
    // From what is sounding now: the mute key may have flipped it since the last tap.
    GameSettings::Current().SetMute(!eng::Sound::IsMuted());
    Refresh();
}

void SettingsPanel::Refresh() {
    const auto& s = GameSettings::Current();
    hapticsLabel->SetText(std::string("Haptics: ") + (s.haptics ? "On" : "Off"));
    frameRateLabel->SetText(std::string("Frame rate: ") + FrameRateCapName(s.frameRateCap));
    // Reads the sound front rather than s.mute, because the two can differ after the mute key.
    muteLabel->SetText(eng::Sound::IsMuted() ? "Sound: Off" : "Sound: On");
}

// The close button may be absent.
void SettingsPanel::Listen(const eng::Ref<eng::Button>& button, const char* method, void (SettingsPanel::*fn)()) {
    // The handler captures this, so it must be removed before the panel is gone; the name is what
    // OnDestroy removes it by.
    if (eng::Button* b = button.Get()) b->onClick.AddListener(this, method, [this, fn] { (this->*fn)(); });
}

void SettingsPanel::Awake() {
    Listen(gearButton, "Toggle", &SettingsPanel::Toggle);
    Listen(closeButton, "Close", &SettingsPanel::Close);
    Listen(hapticsButton, "ToggleHaptics", &SettingsPanel::ToggleHaptics);
    Listen(frameRateButton, "NextFrameRate", &SettingsPanel::NextFrameRate);
    Listen(muteButton, "ToggleMute", &SettingsPanel::ToggleMute);
}

void SettingsPanel::Start() {
    // After every Awake, so the player's choice wins over a start-up default (a manager setting 60).
    GameSettings::Current().Apply();
    Close();
    Refresh();
}

void SettingsPanel::OnDestroy() {
    for (auto* b : {gearButton.Get(), closeButton.Get(), hapticsButton.Get(), frameRateButton.Get(), muteButton.Get()})
        if (b) {
            // Each name is tried on each button, so a handler added in Awake under a new name must
            // be listed here too.
            for (const char* m : {"Toggle", "Close", "ToggleHaptics", "NextFrameRate", "ToggleMute"})
                b->onClick.RemoveListener(this, m);
        }
}

}  // namespace Quarn::Core
