// The settings panel: a gear button on the HUD opens a small panel of toggle buttons (haptics,
// frame-rate cap, sound); each tap takes effect at once and is kept in GameSettings' file.
// Labels follow the settings, so they read true after the mute key too.
#pragma once
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace Quarn::Core {

class SettingsPanel : public eng::Component {
public:
    eng::Ref<eng::Button> gearButton;
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::Button> closeButton;  // optional: the gear closes the panel too
    eng::Ref<eng::Button> hapticsButton;
    eng::Ref<eng::Button> frameRateButton;
    eng::Ref<eng::Button> muteButton;
    eng::Ref<eng::Text> hapticsLabel;
    eng::Ref<eng::Text> frameRateLabel;
    eng::Ref<eng::Text> muteLabel;

    bool isOpen() const;
    void Open();
    void Close();
    void Toggle();

    void ToggleHaptics();
    void NextFrameRate();
    void ToggleMute();
    // Writes the labels from the current settings.
    void Refresh();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("gearButton", &SettingsPanel::gearButton);
        f.Required("panel", &SettingsPanel::panel);
        f("closeButton", &SettingsPanel::closeButton);
        f.Required("hapticsButton", &SettingsPanel::hapticsButton);
        f.Required("frameRateButton", &SettingsPanel::frameRateButton);
        f.Required("muteButton", &SettingsPanel::muteButton);
        f.Required("hapticsLabel", &SettingsPanel::hapticsLabel);
        f.Required("frameRateLabel", &SettingsPanel::frameRateLabel);
        f.Required("muteLabel", &SettingsPanel::muteLabel);
        f.Method("Toggle", &SettingsPanel::Toggle);
        f.Method("ToggleHaptics", &SettingsPanel::ToggleHaptics);
        f.Method("NextFrameRate", &SettingsPanel::NextFrameRate);
        f.Method("ToggleMute", &SettingsPanel::ToggleMute);
    }

private:
    void Listen(const eng::Ref<eng::Button>& button, const char* method, void (SettingsPanel::*fn)());
};

}  // namespace Quarn::Core
