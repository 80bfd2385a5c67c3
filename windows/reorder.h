#pragma once
// The order behind the reorder dialog: element i is the starting position (from 1) of the row
// now shown at position i. It stays a permutation of 1 to the row count under every move.
#include <cstdint>
#include <optional>
#include <vector>

namespace windows {

enum class ReorderMove { First, Up, Down, Last };

class ReorderCore {
  public:
    void clear() { order_.clear(); }
    // A new row at the end, numbered by the count; answers the count.
    int add();
    // Moves the row at position n (from 1); answers its new position, nothing when the move
    // has nothing to do (the first row up, the last one down, n outside the list).
    std::optional<int> move(ReorderMove m, int n);
    // A copy of the order when it differs from 1, 2, ... the count.
    std::optional<std::vector<int32_t>> result() const;
    const std::vector<int32_t>& order() const { return order_; }
    int count() const { return static_cast<int>(order_.size()); }

  private:
    std::vector<int32_t> order_;
};

}  // namespace windows
