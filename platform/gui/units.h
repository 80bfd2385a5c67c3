#pragma once
// The window system's integer arithmetic for dialog units and percentages, without Qt.
namespace gui {

// Dialog units are a quarter of the dialog font's average character width across and an eighth
// of its height down.
struct BaseUnits {
    int x = 0;  // average width of the letters A-Z a-z, rounded
    int y = 0;  // character height
};

// a * b / c rounded half away from zero, as the window system's MulDiv; -1 when c is 0.
int mulDiv(int a, int b, int c);

}  // namespace gui
