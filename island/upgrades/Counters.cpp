/*
 * Listens to an upgrade counter from Awake to OnDestroy. Each time the counter is written, it
 * fires its own event first and then shows the price on its labels, or hides them at the maximum.
 */
#include "engine/Reflect.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeEventListener.h"

void UpgradeEventListener::Awake() {
    obj->onValueChangeEvent.Add(this, "ExecuteEvent", [this] { ExecuteEvent(); });
}

void UpgradeEventListener::ExecuteEvent() {
    onExecuteEvent.Invoke();
    if (!obj) return;
    for (auto& label : priceLabels) {
        if (!label) continue;
        if (obj->LevelIndex() < obj->maxValue)
            label->UpdateCost(obj->_cost);
        else
            label->Hide();
    }
}

void UpgradeEventListener::OnDestroy() {
    // The counter may go first when the scene is torn down.
    if (obj) obj->onValueChangeEvent.Remove(this, "ExecuteEvent");
}

