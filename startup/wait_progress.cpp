/*
 * Turns a work position into the percentage to show, or -1 when that would move the bar back.
 */
#include "startup/wait_progress.h"

#include <algorithm>

#include "platform/gui/dialog_units.h"

namespace startup {

int WaitProgress::shownPercentage(int64_t n) {
    int p = 0;
    if (total_ >= 1) {
        const int64_t clamped = std::min<int64_t>(n, 1LL << 30);
        p = gui::mulDiv(static_cast<int>(std::max<int64_t>(clamped, -(1LL << 30))), 100, total_);
    }
    if (p > 100) p = 100;
    // After 25, a 20 gives -1; another 25 is returned again.
    if (p < highest_) return -1;
    highest_ = p;
    return p;
}

}  // namespace startup
