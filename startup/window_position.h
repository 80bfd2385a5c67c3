#pragma once
// A window's place on the screen as the suite reads and sets it: the outer rectangle in screen
// pixels.
#include "startup/window_placement.h"

class QWidget;

// {left, top, width, height} of the window's frame on the screen.
startup::WindowPosition MIRAPOSWINDOW(const QWidget* oWindow);
// Negative left or top edges of aPos become 0 (in aPos itself); then the window's frame is
// moved and sized to aPos and repainted.
void PONPOSWINDOW(QWidget* oWindow, startup::WindowPosition& aPos);
