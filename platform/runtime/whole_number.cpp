#include "platform/runtime/whole_number.h"

namespace rt {

std::optional<int64_t> wholeNumberIn(std::string_view s, int64_t lo, int64_t hi) {
    if (s.empty() || lo < 0 || hi < lo) return std::nullopt;
    int64_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > hi) return std::nullopt;  // checked at each digit: no overflow, however long
    }
    if (n < lo) return std::nullopt;
    return n;
}

}  // namespace rt
