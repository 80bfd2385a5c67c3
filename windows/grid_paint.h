#pragma once
// The grid painted onto a canvas: the header band, one band per row with its cells, grid lines,
// check boxes and the current cell's frame, the strip of horizontal-scroll markers, and the
// inverted feedback of a header drag. Every value comes from the grid's cache; painting the
// current row leaves the data server on its record.
#include "platform/gui/canvas.h"
#include "windows/grid.h"

namespace windows {

// The system colours of a push-button header.
constexpr Colour kButtonFace = 0x00F0F0F0;
constexpr Colour kButtonText = 0x00000000;

// EXPOSE: paints what meets `paint`; rows span the client width, the control is `height` high.
// Nothing while the grid is not prepared (also a paint started inside another).
void EXPOSE(GridCore& grid, gui::Canvas& canvas, const gui::Rect& paint, int width, int height);
void PAINTHDR(GridCore& grid, gui::Canvas& canvas, const gui::Rect& paint, int width);
void PAINTROW(GridCore& grid, gui::Canvas& canvas, int nRow, const gui::Rect& band,
              const gui::Rect& paint, int width);
// The marker strip at the bottom (HSCROLL).
void HSCROLL(GridCore& grid, gui::Canvas& canvas, int height);
// DRAWHLINE: the drag feedback, inverting what lies under it.
void DRAWHLINE(const GridCore& grid, gui::Canvas& canvas);

}  // namespace windows
