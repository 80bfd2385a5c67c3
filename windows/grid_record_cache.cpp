/*
 * Finds, replaces and frees the slots. A reader calls newPage, then find, and on 0 stores into
 * victim's slot; without newPage after a reset, stamps stay 0 and filled slots still count as
 * free.
 */
#include "windows/grid_record_cache.h"

namespace windows {

void GridRecordCache::reset() {
    for (auto& values : slotValues_)
        values.clear();
    slotAge_.fill(0);
    slotRecno_.fill(0);
    clock_ = 0;
}

int GridRecordCache::find(int64_t r) {
    // Free slots hold record 0, so r > 0 stops record 0 from matching one.
    for (int s = 1; s <= kSlots && r > 0; ++s) {
        if (slotRecno_[s] == r) {
            slotAge_[s] = clock_;
            return s;
        }
    }
    return 0;
}

int GridRecordCache::victim() const {
    int s = 1;
    int64_t f = slotAge_[1];
    if (f > 0) {
        for (int t = 2; t <= kSlots; ++t) {
            if (slotAge_[t] == 0) {
                s = t;
                break;
            }
            // Ties keep the lower slot: stamps 5, 3, 3 choose slot 2.
            if (slotAge_[t] < f) {
                s = t;
                f = slotAge_[t];
            }
        }
    }
    return s;
}

void GridRecordCache::store(int s, int64_t r, std::vector<rt::Value> values) {
    slotAge_[s] = clock_;
    slotRecno_[s] = r;
    slotValues_[s] = std::move(values);
}

void GridRecordCache::forgetRecord(int64_t r) {
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (slotRecno_[slot] == r) {
            forgetSlot(slot);
            break;
        }
    }
}

}  // namespace windows
