#pragma once
// Colours travel as the window system stored them: 0x00BBGGRR, red in the lowest byte. This
// header needs no Qt, so headless code (page orders, the grid's painting) can name colours.
#include <cstdint>

namespace gui {

using ColorRef = uint32_t;

constexpr ColorRef rgb(int r, int g, int b) {
    return static_cast<ColorRef>(r & 0xFF) | static_cast<ColorRef>(g & 0xFF) << 8 |
           static_cast<ColorRef>(b & 0xFF) << 16;
}
constexpr int redOf(ColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(ColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(ColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// The GUI library's numbered predefined colours (black, blue, cyan, green, magenta, red,
// yellow, white); the dialogs use number 7 for light text on dark brushes.
ColorRef predefinedColor(int number);

}  // namespace gui
