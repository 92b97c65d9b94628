// The penguin-rock registry: ties every rock under it to its record in the island save, by ID.
#pragma once
#include <vector>

#include "engine/GameObject.h"

class PenguinRock;

class PenguinRockManager : public eng::Component {
public:
    // Filled at Init from the active rocks under this object, in hierarchy order.
    std::vector<eng::Ref<PenguinRock>> penguinRocks;

    void Init();
    void SavePenguinRock(PenguinRock* pr);
    // In memory only, for a change the wallet's write right after carries.
    void StorePenguinRock(PenguinRock* pr);
    void SaveEverythingInHere();

    template <class F> static void Reflect(F& f) {
        f.Method("Init", &PenguinRockManager::Init);
        f.Method("SaveEverythingInHere", &PenguinRockManager::SaveEverythingInHere);
    }
};
