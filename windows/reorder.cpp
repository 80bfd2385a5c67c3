/*
 * Keeps the row order as a list of starting positions and changes it one move at a time.
 */
#include "windows/reorder.h"

#include <algorithm>

namespace windows {

int ReorderCore::add() {
    // The next unused number keeps the list a permutation, even after moves.
    order_.push_back(static_cast<int32_t>(order_.size() + 1));
    return count();
}

std::optional<int> ReorderCore::move(ReorderMove m, int n) {
    if (n < 1 || n > count()) return std::nullopt;
    int to = n;
    switch (m) {
        case ReorderMove::First:
            to = 1;
            break;
        case ReorderMove::Up:
            to = n - 1;
            break;
        case ReorderMove::Down:
            to = n + 1;
            break;
        case ReorderMove::Last:
            to = count();
            break;
    }
    if (to < 1 || to > count() || to == n) return std::nullopt;
    const auto from = order_.begin() + (n - 1);
    const auto dest = order_.begin() + (to - 1);
    // Rotating shifts the rows in between by one: in 1 2 3 4, row 2 to Last gives 1 3 4 2, row 3
    // to First gives 3 1 2 4.
    if (to < n)
        std::rotate(dest, from, from + 1);
    else
        std::rotate(from, from + 1, dest + 1);
    return to;
}

std::optional<std::vector<int32_t>> ReorderCore::result() const {
    for (int i = 0; i < count(); ++i)
        if (order_[i] != i + 1) return order_;
    return std::nullopt;
}

}  // namespace windows
