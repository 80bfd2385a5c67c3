#pragma once
// Dialog resources give geometry in dialog units: horizontal units are a quarter of the dialog
// font's average character width, vertical units an eighth of its height. Pixels follow with
// the window system's MulDiv rounding (platform/gui/dialog_units.h).
#include <QFont>
#include <QRect>

#include "platform/gui/dialog_units.h"

namespace gui {

BaseUnits baseUnits(const QFont& dialogFont);

QRect dialogUnitsToPixels(int x, int y, int width, int height, BaseUnits units);

}  // namespace gui
