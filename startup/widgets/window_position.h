#pragma once
// A window's place on the screen as the suite reads and sets it: the outer rectangle in screen
// pixels.
#include <QMargins>

#include "startup/window_position.h"

class QWidget;

// The margins the window system's frame adds around a window. Before the window manager has
// framed it (a window not yet shown, or in its first showEvent) the window system reports none:
// the frame is then taken to be as wide as that of a window already framed, or, before any, a
// title bar and a border as the style draws them. A window without a frame has none.
QMargins frameMarginsOf(const QWidget* oWindow);

// {left, top, width, height} of the window's frame on the screen.
startup::WindowPosition MIRAPOSWINDOW(const QWidget* oWindow);
// Negative left or top edges of aPos become 0 (in aPos itself); then the window's frame is
// moved and sized to aPos and repainted.
void PONPOSWINDOW(QWidget* oWindow, startup::WindowPosition& aPos);

namespace startup {
class DATOSVIDEO;
}

// The layout memory's placing operations over a window of the current window sequence.
// A data dialog goes back to its remembered origin, keeping its size; nothing when the sequence
// has no record.
void SITUAORIGEN(const startup::DATOSVIDEO& video, QWidget* oWindow);
// A list window of w x h at its remembered origin, else centred in the work area.
void COLOCAWINDOW(const startup::DATOSVIDEO& video, QWidget* oWindow, int w, int h);
// A window of w x h centred over its owner (its parent window), kept inside the work area.
void CENTRAWINDOW(const startup::DATOSVIDEO& video, QWidget* oWindow, int w, int h);
// The main window at its remembered place and size; nothing unless both sizes are above 0.
void COLOCASHELL(const startup::DATOSVIDEO& video, QWidget* oWindow);
// A coordinate or row count as the layout table can hold it: -999..9999.
int TAMMAXIMOXY(int n);
