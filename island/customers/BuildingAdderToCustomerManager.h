// The marker a building that serves customers registers with the customer manager.
#pragma once
#include "engine/GameObject.h"

class BuildingAdderToCustomerManager : public eng::Component {
public:
    // Names the building in the scene; nothing reads it.
    eng::Ref<eng::GameObject> owner;

    template <class F> static void Reflect(F& f) { f("owner", &BuildingAdderToCustomerManager::owner); }
};
