// The shared rules of the four building registries: how records are made, restored and saved.
//
// Records are matched by the building's `ID`, for restoring as for saving, so a scene that gains,
// loses or reorders buildings never hands one building's purchase to another: a building without a
// record gets a fresh one (saved at once), and records of buildings no longer in the scene stay in
// the file untouched.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "island/save/MainSaveLoad.h"
#include "nrbf/List.h"

namespace BuildingRegistry {

template <class Record>
Record* FindById(std::optional<nrbf::List<Record>>& list, const std::string& id) {
    if (!list) return nullptr;
    for (auto& r : *list)
        if (r.ID == id) return &r;
    return nullptr;
}

// Restores every building from its record and initialises it, in array order.
template <class Building, class Record>
void Init(const std::vector<Building*>& buildings, std::optional<nrbf::List<Record>>& list,
          const std::function<Record(const Building&)>& makeRecord,
          const std::function<void(Building&, const Record&)>& restore) {
    bool changed = false;
    if (!list) {
        list.emplace();
        changed = true;
    }
    for (Building* b : buildings)
        if (b && !FindById(list, b->ID)) {
            list->Add(makeRecord(*b));
            changed = true;
        }
    if (changed) MainSaveLoad::Save();
    for (Building* b : buildings) {
        if (!b) continue;
        // Copied: Initialize may save, and saving may touch the list.
        Record r = *FindById(list, b->ID);
        restore(*b, r);
        b->Initialize();
    }
}

// Copies one building into its record in memory only, for a change whose write another save carries
// (a payment into a building is written with the wallet's change, in one file).
template <class Building, class Record>
bool Store(const Building& b, std::optional<nrbf::List<Record>>& list,
           const std::function<void(const Building&, Record&)>& store) {
    Record* r = FindById(list, b.ID);
    if (!r) return false;
    store(b, *r);
    return true;
}

// Copies one building into its record and writes the file; no record, no write.
template <class Building, class Record>
bool Save(const Building& b, std::optional<nrbf::List<Record>>& list,
          const std::function<void(const Building&, Record&)>& store) {
    Record* r = FindById(list, b.ID);
    if (!r) return false;
    store(b, *r);
    MainSaveLoad::Save();
    return true;
}

}  // namespace BuildingRegistry
