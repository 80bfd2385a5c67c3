#pragma once
// Small Windows bitmap files made by the tests themselves.
#include <cstdint>
#include <string>

namespace printing::testing {

inline void putLe(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 24-bit bottom-up bitmap, every pixel of colour 0x00BBGGRR except the top-left one, white.
inline std::string bmp24(int width, int height, uint32_t colour = 0x000000FF) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const int size = 54 + stride * height;
    std::string s(static_cast<size_t>(size), '\0');
    s[0] = 'B';
    s[1] = 'M';
    putLe(s, 2, size, 4);
    putLe(s, 10, 54, 4);
    putLe(s, 14, 40, 4);
    putLe(s, 18, width, 4);
    putLe(s, 22, height, 4);
    putLe(s, 26, 1, 2);
    putLe(s, 28, 24, 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool topLeft = x == 0 && y == height - 1;
            const size_t p = 54 + static_cast<size_t>(y * stride + x * 3);
            s[p] = static_cast<char>(topLeft ? 0xFF : (colour >> 16) & 0xFF);
            s[p + 1] = static_cast<char>(topLeft ? 0xFF : (colour >> 8) & 0xFF);
            s[p + 2] = static_cast<char>(topLeft ? 0xFF : colour & 0xFF);
        }
    }
    return s;
}

}  // namespace printing::testing
