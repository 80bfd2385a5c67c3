#pragma once
// Colours of the window system (0x00BBGGRR, see color_ref.h) as Qt's.
#include <QColor>

#include "platform/gui/color_ref.h"

namespace gui {

inline QColor toQColor(ColorRef c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline ColorRef fromQColor(const QColor& c) {
    return rgb(c.red(), c.green(), c.blue());
}

}  // namespace gui
