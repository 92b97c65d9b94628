// The mine registry: ties every mine in the scene to its record in the island save, by the mine's ID.
#pragma once
#include <vector>

#include "island/save/KindRegistry.h"

class IceMine;

class IceMineManager : public KindRegistry {
public:
    std::vector<eng::Ref<IceMine>> allMines;

    // Island start-up: a record for every mine that has none (saved), then each mine takes its
    // record's figures and initialises itself.
    void Init() override;
    // The mine changed: its record is brought up to date and written at the frame's end.
    void MarkDirty(IceMine* iceMine);
    void SaveEverythingInHere() override;
    std::vector<Purchasable*> Held() const override;

    template <class F> static void Reflect(F& f) {
        f("allMines", &IceMineManager::allMines);
        f.Method("Init", &IceMineManager::Init);
        f.Method("SaveEverythingInHere", &IceMineManager::SaveEverythingInHere);
    }
};
