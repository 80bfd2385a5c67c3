#pragma once
// Colours travel as the window system stored them: 0x00BBGGRR, red in the lowest byte.
#include <QColor>
#include <cstdint>

namespace gui {

using ColorRef = uint32_t;

constexpr ColorRef rgb(int r, int g, int b) {
    return static_cast<ColorRef>(r & 0xFF) | static_cast<ColorRef>(g & 0xFF) << 8 |
           static_cast<ColorRef>(b & 0xFF) << 16;
}
inline QColor toQColor(ColorRef c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline ColorRef fromQColor(const QColor& c) {
    return rgb(c.red(), c.green(), c.blue());
}

// The GUI library's numbered predefined colours (black, blue, cyan, green, magenta, red,
// yellow, white); the dialogs use number 7 for light text on dark brushes.
ColorRef predefinedColor(int number);

}  // namespace gui
