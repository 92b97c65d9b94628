/*
 * Gives each Object a table slot, reusing freed ones before growing the table.
 */
#include "engine/Object.h"

namespace eng {

uint32_t ObjectSlots::Acquire(void* ptr) {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[i].ptr = ptr;
    return i;
}

void ObjectSlots::Release(uint32_t index) {
    slots_[index].ptr = nullptr;
    slots_[index].gen++;
    free_.push_back(index);
}

// slot_ is declared before gen_, so it is already set when gen_ is looked up.
Object::Object() : slot_(ObjectSlots::Get().Acquire(this)), gen_(ObjectSlots::Get()[slot_].gen) {}
Object::~Object() { ObjectSlots::Get().Release(slot_); }

}  // namespace eng
