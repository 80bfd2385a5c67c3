#pragma once
// The grid's cache of display values: the values of up to kSlots records, each slot stamped
// with the page read that last used it, so that a record a new page needs takes a free slot or
// the one used longest ago.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/runtime/value.h"

namespace windows {

class GridRecordCache {
  public:
    static constexpr int kSlots = 256;

    // Frees every slot and restarts the clock.
    void reset();
    // A page read begins: the slots it uses are stamped newer than any before.
    void newPage() { ++clock_; }
    // The slot holding record r, stamped as used now; 0 when none holds it.
    int find(int64_t r);
    // The slot a record not held takes: the first free one, else the one used longest ago.
    int victim() const;
    // Slot s holds record r with its values from now on.
    void store(int s, int64_t r, std::vector<rt::Value> values);
    // Frees the slot holding record r, if any / slot s, so the record is read again.
    void forgetRecord(int64_t r);
    void forgetSlot(int s) { slotAge_[s] = slotRecno_[s] = 0; }
    const std::vector<rt::Value>& values(int s) const { return slotValues_[s]; }

  private:
    // A stamp of 0 marks a free slot. Stamps are 64-bit, so the clock never wraps.
    std::array<int64_t, kSlots + 1> slotAge_{};
    std::array<int64_t, kSlots + 1> slotRecno_{};
    std::vector<std::vector<rt::Value>> slotValues_ =
        std::vector<std::vector<rt::Value>>(kSlots + 1);
    int64_t clock_ = 0;
};

}  // namespace windows
