// The grid core's input side: keys, mouse and focus, the cells and their fields, and the row
// preparation the painter asks for.
#include <algorithm>

#include "platform/runtime/strings.h"
#include "windows/flag_guard.h"
#include "windows/grid.h"

namespace windows {

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse

bool GridCore::forwardChar(int key, const std::optional<TypedCell>& cell) {
    return owner_ && owner_->GRIDTECLAPULSADA(NOMBREGRID, key, cell);
}

// A missing owner answers false, just like one that does not take the key; STARTEDIT then moves a
// refused Enter to the next cell.
bool GridCore::forwardControl(int key) {
    return owner_ && owner_->GRIDTECLACONTROL(NOMBREGRID, key);
}

void GridCore::scrollColumnsAndRepaint(int n) {
    ESCONDECOLHASTA(n);
    view_.invalidate();
}

bool GridCore::keyDown(int vk, bool shift, bool ctrl) {
    // Tab and Shift+Tab act as Right and Left, so they share the column steps and scrolling below.
    if (vk == VK_TAB) vk = shift ? VK_LEFT : VK_RIGHT;
    switch (vk) {
        case VK_UP:
            page_.VSCROLL(SB_LINEUP, 0);
            break;
        case VK_DOWN:
            page_.VSCROLL(SB_LINEDOWN, 0);
            break;
        case VK_LEFT:
            if (COLUMNAACTIVA > 1) {
                --COLUMNAACTIVA;
                // The new active column lies among those hidden at the left. With COLOCULTAS 2,
                // going from column 3 to 2 asks for hiding up to column 1 only.
                if (columns_.COLOCULTAS >= COLUMNAACTIVA) {
                    scrollColumnsAndRepaint(COLUMNAACTIVA - 1);
                } else {
                    page_.UPDATEROW(0);
                }
            }
            break;
        case VK_RIGHT:
            if (COLUMNAACTIVA < NCOLVISIBLES()) {
                ++COLUMNAACTIVA;
                // Hides one more column when the new one would end beyond the visible width: 500
                // less a shift of 120 is 380, too much for a width of 360.
                if (ANCHOHASTA(COLUMNAACTIVA) - columns_.DESPLAZAX > availableWidth()) {
                    scrollColumnsAndRepaint(columns_.COLOCULTAS + 1);
                } else {
                    page_.UPDATEROW(0);
                }
            }
            break;
        case VK_PRIOR:
        case VK_HOME:
            ctrl ? page_.MOVEPTR(3) : page_.VSCROLL(SB_PAGEUP, 0);
            break;
        case VK_NEXT:
        case VK_END:
            ctrl ? page_.MOVEPTR(4) : page_.VSCROLL(SB_PAGEDOWN, 0);
            break;
        case VK_RETURN:
            if (SIEDITABLE) {
                // STARTEDIT takes the key from startingKey, so it has to be set first.
                edit_.startingKey = 13;
                edit_.STARTEDIT();
            } else {
                forwardControl(13);
            }
            break;
        case VK_ESCAPE:
            forwardControl(27);
            break;
        default:
            // A key neither handled above nor listed returns false, which tells the caller that
            // the grid did not use it.
            if (std::find(ATECLASCONTROL.begin(), ATECLASCONTROL.end(), vk) ==
                ATECLASCONTROL.end()) {
                return false;
            }
            // Listed keys are sent without asking: the owner that lists them handles them.
            forwardControl(vk);
            break;
    }
    return true;
}

void GridCore::charTyped(int code) {
    edit_.startingKey = code;
    // Enter, Escape and Tab have codes below 32 and were already acted on in keyDown.
    if (code < 32 || code > 255) return;
    if (SIEDITABLE) {
        edit_.STARTEDIT();
    } else {
        forwardChar(code, std::nullopt);
    }
}

void GridCore::wheel(int delta, bool ctrl) {
    if (delta > 0) {
        page_.VSCROLL(ctrl ? SB_PAGEUP : SB_LINEUP, 0);
    } else {
        page_.VSCROLL(ctrl ? SB_PAGEDOWN : SB_LINEDOWN, 0);
    }
}

int GridCore::rowAt(int y) const {
    if (TAMFILA <= 0) return 0;
    // With a header of 20 and rows of 18, y 60 gives 40 / 18 + 1 = 3. Division truncates towards
    // zero, so y 10 inside the header would also give row 1; callers therefore test for the header
    // first.
    const int row = (y - TAMCABECERA) / TAMFILA + 1;
    return row >= 1 && row <= page_.FILASPAGINA && row <= page_.FILASLEIDAS ? row : 0;
}

bool GridCore::onMarker(int x, int y) {
    // The markers take clicks in the bottom strip only: with a height of 300, from y 291 down.
    if (view_.controlHeight() - y > 9) return false;
    computeMarkers();
    if (SIMASDERECHA && x > view_.controlWidth() - view_.scrollBarWidth() - 21) {
        scrollColumnsAndRepaint(columns_.COLOCULTAS + 1);
        return true;
    }
    if (SIMASIZQUIERDA && x < 20) {
        scrollColumnsAndRepaint(columns_.COLOCULTAS - 1);
        return true;
    }
    return false;
}

void GridCore::MOUSEBUTTONDOWN(MouseButton b, int x, int y) {
    if (!hasFocus_) view_.takeFocus();
    // Ends the edit before the click moves the cursor, because STOPEDIT puts the current row back
    // on the edited one and would undo the move.
    if (edit_.SIEDITANDO) edit_.STOPEDIT(true);
    if (b == MouseButton::Other) return;
    if (y > TAMCABECERA) {
        const int row = rowAt(y);
        if (row == 0) {
            onMarker(x, y);
            return;
        }
        const int c = columns_.columnAt(x);
        // A click on no column keeps the active column and can change the row alone.
        const int column = c > 0 ? c : COLUMNAACTIVA;
        if (row != page_.FILAACTUAL || column != COLUMNAACTIVA) {
            COLUMNAACTIVA = column;
            page_.setCurrentRow(row);
        }
        if (b == MouseButton::Right) {
            // The table must stand on the clicked record before the owner hears of the click; if
            // GOTO fails the owner is not called.
            if (server_ && server_->GOTO(page_.RECNOFILA(row)) && owner_) {
                owner_->GRIDBOTONDERECHO(NOMBREGRID);
            }
        } else if (definitionEditKind(columns_.columnDefinition(COLUMNAACTIVA)) == kEditToggle) {
            // A toggle column changes on a single click, while other edit kinds wait for a double
            // click, Enter or a typed character.
            edit_.startingKey = 0;
            edit_.STARTEDIT();
        }
    } else if (b == MouseButton::Right && owner_ && owner_->hasGRIDCOLBOTONDERECHO()) {
        const int c = columns_.columnAt(x);
        if (c > 0) {
            // MOUSEMOVE may hold the mouse captured over the header; it is released before the
            // owner takes over.
            STOPCAPT();
            owner_->GRIDCOLBOTONDERECHO(c);
        }
    }
}

void GridCore::MOUSEBUTTONDOUBLECLICK(int x, int y) {
    if (!hasFocus_) view_.takeFocus();
    if (y + 1 < TAMCABECERA) {
        const int c = columns_.columnAt(x);
        // REFRESH also advances the data generation, so key numbers from the old order are
        // dropped.
        if (c > 0 && owner_ && owner_->GRIDCAMBIAORDEN(NOMBREGRID, columnField(c))) page_.REFRESH();
        return;
    }
    const int row = rowAt(y);
    if (row == 0) {
        onMarker(x, y);
        return;
    }
    if (row != page_.FILAACTUAL) page_.setCurrentRow(row);
    if (edit_.SICOLEDITABLE()) {
        edit_.startingKey = 0;
        edit_.STARTEDIT();
    } else if (owner_) {
        owner_->GRIDDOBLECLICK(NOMBREGRID);
    }
}

int GridCore::COLRESAREA(int nX) {
    // The hit is kept because the drag feedback and MOUSEBUTTONUP work from it later.
    hit_ = columns_.COLRESAREA(nX, SITAMCOLUMNAS, SIMOVCOLUMNAS);
    return hit_.column;
}

void GridCore::MOUSEMOVE(int x, int y) {
    if (y >= 0 && y <= TAMCABECERA && x >= 0 && COLRESAREA(x) > 0) {
        if (!capture_) {
            capture_ = true;
            view_.captureMouse(true);
        }
        return;
    }
    STOPCAPT();
}

std::vector<GridRect> GridCore::dragStrokes() const {
    if (!feedbackShown_) return {};
    const int w = hit_.grabbedWidth;
    if (hit_.action == HeaderAction::Move) {
        // Subtracting the grab offset keeps the outline under the mouse: at x 150, grabbed 30 into
        // a width of 80, it runs from 120 to 200.
        const int x = dragX_ - hit_.grabOffset;
        const int h = TAMCABECERA + TAMFILA * page_.ROWCOUNT;
        return {{x, 0, x + 2, h},
                {x + w, 0, x + w + 2, h},
                {x, 0, x + w, 2},
                {x, TAMCABECERA, x + w, TAMCABECERA + 2},
                {x, h, x + w, h + 2}};
    }
    const int x = dragX_ - 1 - hit_.grabOffset + w;
    return {{x, 0, x + 2, view_.controlHeight()}};
}

void GridCore::MOUSEDRAG(int x, bool leftDown) {
    if (!capture_ || !leftDown) {
        // Zero stands for no drag, and MOUSEBUTTONUP then changes no column.
        dragX_ = 0;
        return;
    }
    if (x < 0 || x > view_.controlWidth()) return;
    if (!feedbackShown_ || x != dragX_) {
        dragX_ = x;
        feedbackShown_ = true;
        view_.showDragFeedback(dragStrokes());
    }
}

void GridCore::MOUSEBUTTONUP(MouseButton b, int /*x*/, int /*y*/) {
    if (b != MouseButton::Left) return;
    if (edit_.SIEDITANDO) edit_.STOPEDIT(true);
    bool changed = false;
    // Noted now, because moving a column empties the page that both are read from.
    const int64_t firstShown = page_.FILASPAGINA > 0 ? page_.RECNOFILA(1) : 0;
    const int64_t current = page_.currentRecno();
    if (capture_ && columns_.isColumn(hit_.column) && dragX_ != 0) {
        if (hit_.action == HeaderAction::Resize) {
            DisplayedColumn& col = columns_.column(hit_.column);
            const int width = RESCOLWDT(dragX_ + columns_.DESPLAZAX);
            // Widths of 15 or less are refused and the column keeps its old width.
            if (width > 15 && width != col.width) {
                col.width = width;
                columns_.layOut();
                changed = true;
            }
        } else if (hit_.action == HeaderAction::Move) {
            changed = MUEVECOLUMNA();
        }
    }
    STOPCAPT();
    if (changed) {
        if (owner_) owner_->PANTALLAREHACERANCHO();
        // A moved column empties the row cache. An owner that refits itself reads the page
        // again; for any other the grid reads the rows it showed, or it would paint them blank.
        if (page_.FILASPAGINA == 0 && firstShown > 0) page_.READPAGE(firstShown, current);
        BTBARSITUA();
        view_.invalidate();
    }
    dragX_ = 0;
}

void GridCore::STOPCAPT() {
    if (capture_) {
        capture_ = false;
        view_.captureMouse(false);
    }
    if (feedbackShown_) {
        feedbackShown_ = false;
        view_.showDragFeedback({});
    }
}

void GridCore::FOCUSCHANGE(bool gained) {
    hasFocus_ = gained;
    if (gained) return;
    edit_.focusLost();
    STOPCAPT();
}

// ---------------------------------------------------------------------------------------------
// Cells and fields

int GridCore::GETCELLRECT(int nRow, int nColumn, GridRect& r) const {
    if (!columns_.isColumn(nColumn)) {
        r = {};
        return 0;
    }
    r.left = columns_.screenLeft(nColumn);
    r.right = columns_.screenRight(nColumn);
    // Row 3 under a header of 20 with rows of 18 spans 56 to 74. The row is not checked against
    // the page.
    r.top = TAMCABECERA + (nRow - 1) * TAMFILA;
    r.bottom = r.top + TAMFILA;
    return columns_.column(nColumn).width;
}

int GridCore::GETCURRENTCELLRECT(GridRect& r) const {
    return GETCELLRECT(page_.FILAACTUAL, COLUMNAACTIVA, r);
}

void GridCore::SIEDITABLEAUTOMATICO() {
    // One column with a non-empty edit slot is enough; with none, SIMARCOCOL is cleared too.
    const rt::Value& adlv = columns_.ADLV();
    for (size_t i = 1; i <= adlv.len(); ++i) {
        const rt::Value& def = adlv[i];
        if (def.isArray() && def.len() >= 6 && !rt::empty(def[kEdicion])) {
            SIEDITABLE = true;
            return;
        }
    }
    SIEDITABLE = SIMARCOCOL = false;
}

int GridCore::MIRACOLCAMPO(const rt::Value& symField) const {
    return symField.isString() || symField.isSymbol() ? columns_.MIRACOLCAMPO(symField.asString())
                                                      : 0;
}

// ---------------------------------------------------------------------------------------------
// Painting support

void GridCore::prepareRow(int nRow) {
    const bool current = nRow == page_.FILAACTUAL;
    // Starts afresh for each row, so colours the owner changed for one row do not carry over to
    // the next.
    tmp = {COLORTEXTO, colorFondo_, COLORTEXTOCA, COLORFONDOCA};
    if (SIPREGUNTACOLOR && nRow <= page_.FILASPAGINA && server_ && owner_) {
        data::TableProtocol& s = *server_;
        const int64_t noted = s.RECNO();
        // The owner can judge the colours by the table's record, so the table visits this row's
        // record and goes back afterwards.
        if (noted != page_.RECNOFILA(nRow)) s.GOTO(page_.RECNOFILA(nRow));
        owner_->GRIDPREGUNTACOLOR(NOMBREGRID, current, tmp);
        if (s.RECNO() != noted) s.GOTO(noted);
    }
    if (current) {
        page_.AJUSTASCROLL(nRow);
        // AJUSTASCROLL does nothing when SISCROLL is off, so the table is placed on the current
        // record here as well.
        if (server_ && server_->RECNO() != page_.RECNOFILA(nRow))
            server_->GOTO(page_.RECNOFILA(nRow));
        if (SILINEACOMPLETA) {
            tmp.TMPCOLORTEXTO = tmp.TMPCOLORTEXTOCA;
            tmp.TMPCOLORFONDO = tmp.TMPCOLORFONDOCA;
        }
    }
}

}  // namespace windows
