// What every upgrade station's zone does: standing still inside fills the progress image for 0.3 s,
// then the card panel fades in over 0.15 s; leaving fades it out. The player and mine stations (and
// the igloo type selector) derive from it and add their cards.
#pragma once
#include <functional>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/UI.h"

class UpgradeStation : public eng::Component {
public:
    eng::Ref<eng::CanvasGroup> upgradeCanvas;
    eng::Ref<eng::Transform> upgradeUIContainer;
    eng::Ref<eng::Transform> meshRoot;
    // False from the start of an opening until the player leaves the zone.
    bool openState = true;
    eng::Ref<eng::Image> fillImage;

    static constexpr float kFillDuration = 0.3f;
    static constexpr float kFadeDuration = 0.15f;

    void CloseCanvasOnStart();
    void OpenCanvas();
    void CloseCanvas();
    eng::Task FillImage(std::function<void()> endAction);
    eng::Task FadeIn();
    eng::Task FadeOut();

    // A fill still running (the player stopped in the zone less than 0.3 s ago).
    bool IsFilling() const { return fillCorRef.IsRunning(); }

    void OnTriggerStay(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    template <class F> static void Reflect(F& f) {
        f.Required("upgradeCanvas", &UpgradeStation::upgradeCanvas);
        f.Required("upgradeUIContainer", &UpgradeStation::upgradeUIContainer);
        f.Required("meshRoot", &UpgradeStation::meshRoot);
        f("openState", &UpgradeStation::openState);
        f.Required("fillImage", &UpgradeStation::fillImage);
        f.Method("CloseCanvasOnStart", &UpgradeStation::CloseCanvasOnStart);
        f.Method("OpenCanvas", &UpgradeStation::OpenCanvas);
        f.Method("CloseCanvas", &UpgradeStation::CloseCanvas);
    }

protected:
    // Panel closed, station body facing the world's default way.
    void FinishInit();

private:
    eng::TaskHandle fillCorRef;
};
