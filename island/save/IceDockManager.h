// The ice-dock registry: ties every dock it lists to its record in the island save, by ID.
#pragma once
#include <vector>

#include "island/save/KindRegistry.h"

class IceDock;

class IceDockManager : public KindRegistry {
public:
    std::vector<eng::Ref<IceDock>> iceDocks;

    void Init() override;
    // The dock changed: its record is brought up to date and written at the frame's end.
    void MarkDirty(IceDock* iceDock);
    void SaveEverythingInHere() override;
    std::vector<Purchasable*> Held() const override;

    template <class F> static void Reflect(F& f) {
        f("iceDocks", &IceDockManager::iceDocks);
        f.Method("Init", &IceDockManager::Init);
        f.Method("SaveEverythingInHere", &IceDockManager::SaveEverythingInHere);
    }
};
