// Forwards every level write of one counter to an action list set up in the scene.
#pragma once
#include "engine/Reflect.h"
#include "engine/SceneEvent.h"
#include "island/upgrades/CounterScriptableObject.h"

class UpgradeEventListener : public eng::Component {
public:
    eng::Ref<CounterScriptableObject> obj;
    eng::SceneEvent onExecuteEvent;

    void ExecuteEvent() { onExecuteEvent.Invoke(); }

    void Awake() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f("obj", &UpgradeEventListener::obj);
        f("onExecuteEvent", &UpgradeEventListener::onExecuteEvent);
        f.Method("ExecuteEvent", &UpgradeEventListener::ExecuteEvent);
    }
};
