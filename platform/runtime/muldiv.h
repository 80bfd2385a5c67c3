#pragma once
// The window system's MulDiv: a * b / c with a 64-bit product, rounded half away from zero;
// -1 when c is 0. Every unit conversion of the suite (micrometres, points, pixels) uses it.
#include <cstdint>
#include <cstdlib>

namespace rt {

inline int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace rt
