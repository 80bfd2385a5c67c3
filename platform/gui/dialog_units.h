#pragma once
// Dialog resources give geometry in dialog units: horizontal units are a quarter of the dialog
// font's average character width, vertical units an eighth of its height. Pixels follow with
// the window system's MulDiv rounding.
#include <QFont>
#include <QRect>

namespace gui {

struct BaseUnits {
    int x = 0;  // average width of the letters A-Z a-z, rounded
    int y = 0;  // character height
};

BaseUnits baseUnits(const QFont& dialogFont);

// a * b / c rounded half away from zero, as the window system's MulDiv.
int mulDiv(int a, int b, int c);

QRect dialogUnitsToPixels(int x, int y, int width, int height, BaseUnits units);

}  // namespace gui
