// The igloo registry: ties every igloo under it to its record in the island save, by the igloo's ID,
// and keeps each record's note count equal to the notes its depot still owes the player.
#pragma once
#include <vector>

#include "island/save/KindRegistry.h"

class Iglo;

class IgloManager : public KindRegistry {
public:
    // Filled at Init: every active igloo under this object, depth first.
    std::vector<eng::Ref<Iglo>> allIglos;

    // Island start-up: a record for every igloo that has none (saved), then each igloo takes its
    // record's fields and initialises itself.
    void Init() override;
    // The igloo changed: its record is brought up to date and written at the frame's end.
    void MarkDirty(Iglo* iglo);
    void SaveEverythingInHere() override;
    std::vector<Purchasable*> Held() const override;

    template <class F> static void Reflect(F& f) {
        f("allIglos", &IgloManager::allIglos);
        f.Method("Init", &IgloManager::Init);
        f.Method("SaveEverythingInHere", &IgloManager::SaveEverythingInHere);
    }
};
