#include "engine/Reflect.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeEventListener.h"

void UpgradeEventListener::Awake() {
    if (obj) obj->onValueChangeEvent.Add(this, "ExecuteEvent", [this] { ExecuteEvent(); });
}

void UpgradeEventListener::OnDestroy() {
    if (obj) obj->onValueChangeEvent.Remove(this, "ExecuteEvent");
}

