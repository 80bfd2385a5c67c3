#pragma once
// Unit conversions of the printing road: micrometres and tenths of a point to device pixels.
#include <cstdint>

#include "platform/runtime/muldiv.h"

// Micrometres to pixels at dpi.
inline int32_t PRTL2PIX(int32_t n, int32_t dpi) {
    return rt::mulDiv(n, dpi, 25400);
}
// Tenths of a point to pixels at dpi.
inline int32_t PRTW2PIX(int32_t n, int32_t dpi) {
    return rt::mulDiv(n, dpi, 720);
}
// Tenths of a point to screen pixels at dpi and a zoom in percent.
inline int32_t RPVW2PIX(int32_t n, int32_t dpi, int32_t zoom) {
    return rt::mulDiv(rt::mulDiv(n, dpi, 100), zoom, 720);
}
