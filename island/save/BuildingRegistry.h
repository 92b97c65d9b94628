// The shared rules of the building registries: how records are made, restored and kept up to date.
//
// Records are matched by the building's `ID`, for restoring as for saving, so a scene that gains,
// loses or reorders buildings never hands one building's purchase to another: a building without a
// record gets a fresh one, and records of buildings no longer in the scene stay in the file untouched.
// A building's change updates and marks its record (MarkDirty); the frame's end writes the file once
// with everything else that frame changed.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "island/money/MoneyDepot.h"
#include "island/save/FrameSave.h"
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

// Where a kind's records live in the island save: its entry in the table of record lists.
template <class Record>
std::optional<nrbf::List<Record>>& ListOf(MainSaveLoad& save) {
    return save.*RecordListOf<Record>().member;
}

// Restores every building from its record and initialises it, in array order.
template <class Building, class Record>
void Init(const std::vector<Building*>& buildings, const std::function<Record(const Building&)>& makeRecord,
          const std::function<void(Building&, const Record&)>& restore) {
    auto& list = ListOf<Record>(*MainSaveLoad::instance);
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
    if (changed) FrameSave::Mark();
    for (Building* b : buildings) {
        if (!b) continue;
        restore(*b, *FindById(list, b->ID));
        b->Initialize();
    }
}

// The building changed: its record is brought up to date now and written at the frame's end.
template <class Building, class Record>
void MarkDirty(const Building& b, void (*copy)(const Building&, Record&)) {
    MainSaveLoad* save = MainSaveLoad::instance.get();
    if (!save) return;
    Record* r = FindById(ListOf<Record>(*save), b.ID);
    if (!r) return;
    copy(b, *r);
    FrameSave::Mark();
}

// A registry of things an unlock zone sells (mines, igloos, rocks, docks, or a kind to come): a fresh
// record is made from the full price, also for one that has not come up yet; each comes back from its
// record; from then on every note dropped into or paid out of a building's depot marks its record.
template <class Building, class Record>
void InitPaid(const std::vector<Building*>& buildings, const std::function<Record(const Building&)>& makeRecord,
              const std::function<void(Building&, const Record&)>& restore, void (*copy)(const Building&, Record&)) {
    for (Building* b : buildings) b->TakeCostOnce();
    Init<Building, Record>(buildings, makeRecord, restore);
    // Bound after the restore: the saved notes laid out again are already in the record.
    if constexpr (requires(Building& b) { b.moneyDepotRef; }) {
        for (Building* b : buildings) {
            MoneyDepot& depot = *b->moneyDepotRef;
            eng::Ref<Building> ref(b);
            auto mark = [ref, copy] {
                if (ref) MarkDirty<Building, Record>(*ref, copy);
            };
            depot.onNoteDropped.Add(b, "MarkDirty", mark);
            depot.onNotePaid.Add(b, "MarkDirty", mark);
        }
    }
}

}  // namespace BuildingRegistry
