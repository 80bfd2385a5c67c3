#pragma once
// The percentage arithmetic of the wait window's bar.
#include <cstdint>

namespace startup {

// position * 100 / total with MulDiv rounding, capped at 100, never moving back until a new
// total is set.
class WaitProgress {
  public:
    void setTotal(int32_t total) {
        total_ = total;
        highest_ = 0;
    }
    int32_t total() const { return total_; }
    // The percentage to show for position n, or -1 when the bar stays as it is.
    int shownPercentage(int64_t n);

  private:
    int32_t total_ = 0;
    int32_t highest_ = 0;
};

}  // namespace startup
