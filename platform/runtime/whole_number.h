#pragma once
// A whole number as a person or a command line writes it, read whole.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace rt {

// The whole text as a whole number from lo to hi: decimal digits only (no sign, blank or
// decimals), whatever their count; nullopt for anything else, so no text wraps onto another
// number ("4294967299" is not 3) and none is cut short ("1abc" is not 1).
std::optional<int64_t> wholeNumberIn(std::string_view s, int64_t lo, int64_t hi);
// Two such numbers joined by one separator, both from lo to hi: "2100x2970".
std::optional<std::pair<int64_t, int64_t>> wholeNumbersIn(std::string_view s, char separator,
                                                          int64_t lo, int64_t hi);

}  // namespace rt
