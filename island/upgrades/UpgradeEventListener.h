// Forwards every level write of one counter to an action list set up in the scene, and keeps the
// price labels it is given showing what the counter's next level costs.
#pragma once
#include <vector>

#include "engine/Reflect.h"
#include "engine/SceneEvent.h"
#include "island/buildings/UI_Buy.h"
#include "island/upgrades/CounterScriptableObject.h"

class UpgradeEventListener : public eng::Component {
public:
    eng::Ref<CounterScriptableObject> obj;
    eng::SceneEvent onExecuteEvent;
    // Shown the price of one more level on every write, hidden once the counter is at its top.
    std::vector<eng::Ref<UI_Buy>> priceLabels;

    void ExecuteEvent();

    void Awake() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("obj", &UpgradeEventListener::obj);
        f("onExecuteEvent", &UpgradeEventListener::onExecuteEvent);
        f("priceLabels", &UpgradeEventListener::priceLabels);
        f.Method("ExecuteEvent", &UpgradeEventListener::ExecuteEvent);
    }
};
