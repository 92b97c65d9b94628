#include "engine/Reflect.h"
#include "island/upgrades/CounterScriptableObject.h"
#include "island/upgrades/UpgradeEventListener.h"

void UpgradeEventListener::Awake() {
    if (obj) obj->onValueChangeEvent.Add(this, "ExecuteEvent", [this] { ExecuteEvent(); });
}

void UpgradeEventListener::OnDestroy() {
    if (obj) obj->onValueChangeEvent.Remove(this, "ExecuteEvent");
}

namespace {
const bool kRegistered = [] {
    eng::TypeRegistry::Get().Register<CounterScriptableObject>("CounterScriptableObject");
    eng::TypeRegistry::Get().Register<UpgradeEventListener>("UpgradeEventListener");
    return true;
}();
}  // namespace
