/*
 * Draws the grid in layers, from EXPOSE down: header band, row bands, marker strip, then drag
 * feedback, which must come last because it inverts pixels already drawn. The header and rows skip
 * bands and cells outside the paint rectangle, while the strip is redrawn on every paint. Row
 * painting takes its values from the page's BUFFERVALOR and its colours from grid.tmp, which holds
 * one row's colours at a time. EXPOSE first brings the page's current row within the filled rows,
 * since PAINTROW compares against it.
 */
#include "windows/grid_paint.h"

#include <string>

#include "platform/runtime/strings.h"
#include "windows/flag_guard.h"

namespace windows {

namespace {

constexpr unsigned kTextFlags = gui::TextSingleLine | gui::TextNoPrefix;

// A cell's text: nil shows as question marks, a value that is no text as its text form.
std::string cellText(const rt::Value& v) {
    if (v.isNil()) return std::string(37, '?');
    if (v.isString()) return v.asString();
    return rt::asText(v);
}

// A check box in the middle of the cell: black outline, white inside, ticked when true.
void checkBox(gui::Canvas& canvas, const gui::Rect& cell, int rowHeight, bool ticked) {
    // The box follows the row height: 20 gives n = 14 and h = 7, so a cell 100 wide starting at 0
    // gets a box from x 41 to 58, 14 high.
    const int n = rowHeight - 6;
    const int h = n >> 1;
    const int x0 = cell.left + cell.width() / 2 - h - 2;
    const int y0 = cell.top + cell.height() / 2 - h;
    canvas.setPen(gui::CanvasPen{0, 1});
    canvas.setBrush(gui::CanvasBrush{0x00FFFFFF});
    canvas.rectangle({x0, y0, x0 + n + 3, y0 + n});
    if (!ticked) return;
    // Three copies of the same two strokes, each a pixel lower, make a thick tick. Its offsets are
    // fixed and don't grow with the row height.
    for (int i = 5; i <= 7; ++i) {
        canvas.line({x0 + 4, y0 + i - 1}, {x0 + 6, y0 + i + 1});
        canvas.line({x0 + 6, y0 + i + 1}, {x0 + 11, y0 + i - 4});
    }
}

void circledPlus(gui::Canvas& canvas, const gui::Rect& cell, int rowHeight) {
    const int n = rowHeight - 6;
    const int h = n >> 1;
    const int x0 = cell.left + cell.width() / 2 - h;
    const int y0 = cell.top + cell.height() / 2 - h;
    canvas.setPen(gui::CanvasPen{0, 1});
    canvas.setBrush(gui::CanvasBrush{0x00FFFFFF});
    canvas.ellipse({x0, y0, x0 + n, y0 + n});
    // Each arm is two adjacent lines, so the plus is centred on a pair of pixels; its size is
    // fixed while the circle follows the row height.
    const int x = x0 + h - 3, y = y0 + h - 1;
    canvas.line({x, y}, {x + 6, y});
    canvas.line({x, y + 1}, {x + 6, y + 1});
    canvas.line({x + 2, y - 2}, {x + 2, y + 4});
    canvas.line({x + 3, y - 2}, {x + 3, y + 4});
}

}  // namespace

void EXPOSE(GridCore& grid, gui::Canvas& canvas, const gui::Rect& paint, int width, int height) {
    if (!grid.SIPREPARADO) return;
    // Holding SIPREPARADO false makes a nested EXPOSE return at the test above; the guard sets it
    // back to true on leaving.
    FlagGuard painting(grid.SIPREPARADO, false, true);
    canvas.setFont(grid.HFUENTE());
    if (grid.TAMCABECERA > 0 && paint.top < grid.TAMCABECERA) PAINTHDR(grid, canvas, paint, width);
    GridPage& page = grid.page();
    if (page.ROWCOUNT > 0) {
        // An empty page ends with current row 0, which matches no painted row, so no cell is drawn
        // as active.
        if (page.FILAACTUAL > page.FILASPAGINA) page.FILAACTUAL = page.FILASPAGINA;
        if (page.FILAACTUAL < 1) page.FILAACTUAL = page.FILASPAGINA > 0 ? 1 : 0;
        for (int r = 1; r <= page.ROWCOUNT; ++r) {
            // With a header of 20 and rows of 18, row 3 spans 56 to 74.
            const gui::Rect band{0, grid.TAMCABECERA + (r - 1) * grid.TAMFILA, width,
                                 grid.TAMCABECERA + r * grid.TAMFILA};
            if (band.intersects(paint)) PAINTROW(grid, canvas, r, band, paint, width);
        }
    }
    HSCROLL(grid, canvas, height);
    DRAWHLINE(grid, canvas);
}

void PAINTHDR(GridCore& grid, gui::Canvas& canvas, const gui::Rect& paint, int width) {
    const GridColumns& cols = grid.columns();
    // Equal header text and background colours select the push-button look, so that pair never
    // draws flat text.
    const bool buttons = grid.COLORTEXTOH == grid.COLORFONDOH;
    const int h = grid.TAMCABECERA;
    canvas.setTextColor(buttons ? kButtonText : grid.COLORTEXTOH);
    canvas.setTextBackground(buttons ? kButtonFace : grid.COLORFONDOH, false);
    int lastRight = 0;
    for (int c = cols.COLOCULTAS + 1; c <= cols.NCOLVISIBLES(); ++c) {
        const gui::Rect cell{cols.screenLeft(c), 0, cols.screenRight(c), h};
        // Noted before the paint test, so skipped columns still count when the space to the right
        // is filled.
        lastRight = cell.right;
        if (!cell.intersects(paint)) continue;
        const std::string& text = cols.column(c).header;
        if (buttons) {
            canvas.fillRect(cell, kButtonFace);
            canvas.pushButtonFrame(cell, false);
            canvas.drawText({cell.left + 4, cell.top + 2, cell.right - 4, cell.bottom - 2}, text,
                            kTextFlags | gui::TextCenter | gui::TextVCenter);
        } else {
            canvas.fillRect(cell, grid.COLORFONDOH);
            canvas.drawText({cell.left, 2, cell.right, h}, text, kTextFlags | gui::TextCenter);
            // The second frame lies one pixel inside this one on every side.
            canvas.frameRect({cell.left - 1, 0, cell.right, h}, grid.COLORLINEAS);
            canvas.frameRect({cell.left, 1, cell.right - 1, h - 1}, grid.COLORRECUADROH);
        }
    }
    if (lastRight < width) canvas.fillRect({lastRight, 0, width, h}, grid.COLORFONDO());
}

void PAINTROW(GridCore& grid, gui::Canvas& canvas, int nRow, const gui::Rect& band,
              const gui::Rect& paint, int width) {
    const bool current = nRow == grid.page().FILAACTUAL;
    // Must run before the cells are drawn: tmp is a reference to the grid's single set of row
    // colours, not a copy for this row.
    grid.prepareRow(nRow);
    const RowColours& tmp = grid.tmp;
    const GridColumns& cols = grid.columns();
    const gui::CanvasPen linePen{grid.COLORLINEAS, 1};
    int lastRight = 0;
    for (int c = cols.COLOCULTAS + 1; c <= cols.NCOLVISIBLES(); ++c) {
        const DisplayedColumn& col = cols.column(c);
        const gui::Rect cell{cols.screenLeft(c), band.top, cols.screenRight(c), band.bottom};
        lastRight = cell.right;
        if (!cell.intersects(paint)) continue;
        const rt::Value value = grid.page().BUFFERVALOR(nRow, c);
        Colour text = tmp.TMPCOLORTEXTO, back = tmp.TMPCOLORFONDO;
        // The active cell ignores both the column's own colours and the negative-number colour.
        if (current && c == grid.COLUMNAACTIVA) {
            text = tmp.TMPCOLORTEXTOCA;
            back = tmp.TMPCOLORFONDOCA;
        } else {
            text = col.textColour.value_or(tmp.TMPCOLORTEXTO);
            back = col.backColour.value_or(tmp.TMPCOLORFONDO);
            // Works on the display text: a '-' at any position counts, and it overrides the
            // column's text colour.
            if (col.align == kRightNegative && value.isString() &&
                value.asString().find('-') != std::string::npos) {
                text = grid.COLORNUMEROSNEGATIVOS;
            }
        }
        canvas.fillRect(cell, back);
        if (col.align == kCheckBox) {
            // Rows beyond the page yield "", which is not logical, so they get no box.
            if (value.isLogical()) checkBox(canvas, cell, grid.TAMFILA, value.asLogical());
        } else if (col.align == kCircledPlus) {
            // Whatever the value, but rows beyond the page stay empty cells.
            if (nRow <= grid.page().FILASPAGINA) circledPlus(canvas, cell, grid.TAMFILA);
        } else {
            canvas.setTextColor(text);
            canvas.setTextBackground(back, false);
            // Keeps long text out of the neighbouring cells; the clip is cleared before the lines
            // and frame are drawn.
            canvas.setClip(cell);
            const std::string shown = cellText(value);
            if (col.align == kRight || col.align == kRightNegative) {
                canvas.drawText({cell.left, cell.top + 2, cell.right - 5, cell.bottom}, shown,
                                kTextFlags | gui::TextRight);
            } else if (col.align == kCentre) {
                canvas.drawText({cell.left, cell.top + 2, cell.right, cell.bottom}, shown,
                                kTextFlags | gui::TextCenter);
            } else {
                canvas.drawText({cell.left + 3, cell.top + 2, cell.right, cell.bottom}, shown,
                                kTextFlags);
            }
            canvas.clearClip();
        }
        if (grid.SIIMPLINEASSEP) {
            canvas.setPen(linePen);
            canvas.line({cell.left, cell.bottom - 1}, {cell.right - 1, cell.bottom - 1});
            canvas.line({cell.right - 1, cell.bottom - 1}, {cell.right - 1, cell.top - 1});
        }
        // Stops a pixel short of the right and bottom edges, where the separator lines run.
        if (grid.SIMARCOCOL && current && c == grid.COLUMNAACTIVA) {
            canvas.frameRect({cell.left, cell.top, cell.right - 1, cell.bottom - 1},
                             grid.COLORFONDO());
        }
    }
    if (lastRight < width) {
        const gui::Rect rest{lastRight, band.top, width, band.bottom};
        if (rest.intersects(paint)) canvas.fillRect(rest, grid.COLORFONDO());
    }
}

void HSCROLL(GridCore& grid, gui::Canvas& canvas, int height) {
    // Comes first so that the two marker flags read below match the current columns.
    grid.computeMarkers();
    // A control 300 wide with a 16 wide scroll bar gives a = 282, so the right marker spans 262 to
    // 282.
    const int a = grid.controlWidth() - 2 - (grid.SISCROLL ? grid.scrollBarWidth() : 0);
    canvas.fillRect({0, height - 8, a, height}, grid.COLORFONDO());
    if (grid.SIMASIZQUIERDA) canvas.fillRect({0, height - 8, 20, height}, grid.COLORMARCAS);
    if (grid.SIMASDERECHA) canvas.fillRect({a - 20, height - 8, a, height}, grid.COLORMARCAS);
}

void DRAWHLINE(const GridCore& grid, gui::Canvas& canvas) {
    for (const gui::Rect& stroke : grid.dragStrokes())
        canvas.invertRect(stroke);
}

}  // namespace windows
