#include "platform/runtime/whole_number.h"

namespace rt {

std::optional<int64_t> wholeNumberIn(std::string_view s, int64_t lo, int64_t hi) {
    if (s.empty() || lo < 0 || hi < lo) return std::nullopt;
    int64_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const int64_t digit = c - '0';
        // Checked before the digit goes in, so that n * 10 cannot overflow even when hi is the
        // largest number there is; however long the text, nothing wraps.
        if (n > (hi - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
        if (n > hi) return std::nullopt;
    }
    if (n < lo) return std::nullopt;
    return n;
}

std::optional<std::pair<int64_t, int64_t>> wholeNumbersIn(std::string_view s, char separator,
                                                          int64_t lo, int64_t hi) {
    const size_t at = s.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const auto first = wholeNumberIn(s.substr(0, at), lo, hi);
    const auto second = wholeNumberIn(s.substr(at + 1), lo, hi);
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

}  // namespace rt
