// The penguin-rock registry: ties every rock under it to its record in the island save, by ID.
#pragma once
#include <vector>

#include "island/save/KindRegistry.h"

class PenguinRock;

class PenguinRockManager : public KindRegistry {
public:
    // Filled at Init from the active rocks under this object, in hierarchy order.
    std::vector<eng::Ref<PenguinRock>> penguinRocks;

    void Init() override;
    // The rock changed: its record is brought up to date and written at the frame's end.
    void MarkDirty(PenguinRock* pr);
    void SaveEverythingInHere() override;
    std::vector<Purchasable*> Held() const override;

    template <class F> static void Reflect(F& f) {
        f.Method("Init", &PenguinRockManager::Init);
        f.Method("SaveEverythingInHere", &PenguinRockManager::SaveEverythingInHere);
    }
};
