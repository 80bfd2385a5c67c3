#pragma once
// The window system's integer arithmetic for dialog units, without Qt.
#include "platform/runtime/muldiv.h"

namespace gui {

// Dialog units are a quarter of the dialog font's average character width across and an eighth
// of its height down.
struct BaseUnits {
    int x = 0;  // average width of the letters A-Z a-z, rounded
    int y = 0;  // character height
};

// a * b / c rounded half away from zero, as the window system's MulDiv.
using rt::mulDiv;

}  // namespace gui
