// The grid core's input side: keys, mouse and focus, the cell-edit state machine, and the
// row preparation the painter asks for.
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

bool GridCore::forwardControl(int key) {
    return owner_ && owner_->GRIDTECLACONTROL(NOMBREGRID, key);
}

void GridCore::scrollColumnsAndRepaint(int n) {
    ESCONDECOLHASTA(n);
    view_.invalidate();
}

bool GridCore::keyDown(int vk, bool shift, bool ctrl) {
    if (vk == VK_TAB) vk = shift ? VK_LEFT : VK_RIGHT;
    switch (vk) {
        case VK_UP:
            VSCROLL(SB_LINEUP, 0);
            break;
        case VK_DOWN:
            VSCROLL(SB_LINEDOWN, 0);
            break;
        case VK_LEFT:
            if (COLUMNAACTIVA > 1) {
                --COLUMNAACTIVA;
                if (columns_.COLOCULTAS >= COLUMNAACTIVA) {
                    scrollColumnsAndRepaint(COLUMNAACTIVA - 1);
                } else {
                    UPDATEROW(0);
                }
            }
            break;
        case VK_RIGHT:
            if (COLUMNAACTIVA < NCOLVISIBLES()) {
                ++COLUMNAACTIVA;
                if (ANCHOHASTA(COLUMNAACTIVA) - columns_.DESPLAZAX > availableWidth()) {
                    scrollColumnsAndRepaint(columns_.COLOCULTAS + 1);
                } else {
                    UPDATEROW(0);
                }
            }
            break;
        case VK_PRIOR:
        case VK_HOME:
            ctrl ? MOVEPTR(3) : VSCROLL(SB_PAGEUP, 0);
            break;
        case VK_NEXT:
        case VK_END:
            ctrl ? MOVEPTR(4) : VSCROLL(SB_PAGEDOWN, 0);
            break;
        case VK_RETURN:
            if (SIEDITABLE) {
                startingKey = 13;
                STARTEDIT();
            } else {
                forwardControl(13);
            }
            break;
        case VK_ESCAPE:
            forwardControl(27);
            break;
        default:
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
    startingKey = code;
    if (code < 32 || code > 255) return;
    if (SIEDITABLE) {
        STARTEDIT();
    } else {
        forwardChar(code, std::nullopt);
    }
}

void GridCore::wheel(int delta, bool ctrl) {
    if (delta > 0) {
        VSCROLL(ctrl ? SB_PAGEUP : SB_LINEUP, 0);
    } else {
        VSCROLL(ctrl ? SB_PAGEDOWN : SB_LINEDOWN, 0);
    }
}

int GridCore::rowAt(int y) const {
    if (TAMFILA <= 0) return 0;
    const int row = (y - TAMCABECERA) / TAMFILA + 1;
    return row >= 1 && row <= FILASPAGINA && row <= FILASLEIDAS ? row : 0;
}

bool GridCore::onMarker(int x, int y) {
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

void GridCore::setCurrentRow(int row) {
    const int old = FILAACTUAL;
    FILAACTUAL = row;
    UPDATEROW(old);
    UPDATEROW(row);
}

void GridCore::MOUSEBUTTONDOWN(MouseButton b, int x, int y) {
    if (!hasFocus_) view_.takeFocus();
    if (SIEDITANDO) STOPEDIT(true);
    if (b == MouseButton::Other) return;
    if (y > TAMCABECERA) {
        const int row = rowAt(y);
        if (row == 0) {
            onMarker(x, y);
            return;
        }
        const int c = columns_.columnAt(x);
        const int column = c > 0 ? c : COLUMNAACTIVA;
        if (row != FILAACTUAL || column != COLUMNAACTIVA) {
            COLUMNAACTIVA = column;
            setCurrentRow(row);
        }
        if (b == MouseButton::Right) {
            if (server_ && server_->GOTO(rowRecno_[row]) && owner_) {
                owner_->GRIDBOTONDERECHO(NOMBREGRID);
            }
        } else if (definitionEditKind(columns_.columnDefinition(COLUMNAACTIVA)) == kEditToggle) {
            startingKey = 0;
            STARTEDIT();
        }
    } else if (b == MouseButton::Right && owner_ && owner_->hasGRIDCOLBOTONDERECHO()) {
        const int c = columns_.columnAt(x);
        if (c > 0) {
            STOPCAPT();
            owner_->GRIDCOLBOTONDERECHO(c);
        }
    }
}

void GridCore::MOUSEBUTTONDOUBLECLICK(int x, int y) {
    if (!hasFocus_) view_.takeFocus();
    if (y + 1 < TAMCABECERA) {
        const int c = columns_.columnAt(x);
        if (c > 0 && owner_ && owner_->GRIDCAMBIAORDEN(NOMBREGRID, columnField(c))) REFRESH();
        return;
    }
    const int row = rowAt(y);
    if (row == 0) {
        onMarker(x, y);
        return;
    }
    if (row != FILAACTUAL) setCurrentRow(row);
    if (SICOLEDITABLE()) {
        startingKey = 0;
        STARTEDIT();
    } else if (owner_) {
        owner_->GRIDDOBLECLICK(NOMBREGRID);
    }
}

int GridCore::COLRESAREA(int nX) {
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
        const int x = dragX_ - hit_.grabOffset;
        const int h = TAMCABECERA + TAMFILA * ROWCOUNT;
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
    if (SIEDITANDO) STOPEDIT(true);
    bool changed = false;
    const int64_t firstShown = FILASPAGINA > 0 ? rowRecno_[1] : 0;
    const int64_t current = currentRecno();
    if (capture_ && columns_.isColumn(hit_.column) && dragX_ != 0) {
        if (hit_.action == HeaderAction::Resize) {
            DisplayedColumn& col = columns_.column(hit_.column);
            const int width = RESCOLWDT(dragX_ + columns_.DESPLAZAX);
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
        if (FILASPAGINA == 0 && firstShown > 0) READPAGE(firstShown, current);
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
    if (SIEDITANDO) {
        if (ignoreFocusLoss_) {
            ignoreFocusLoss_ = false;
        } else {
            STOPEDIT(true);
        }
    }
    STOPCAPT();
}

// ---------------------------------------------------------------------------------------------
// Cell editing

int64_t GridCore::currentRecno() const {
    return FILAACTUAL >= 1 && FILAACTUAL <= FILASPAGINA ? rowRecno_[FILAACTUAL] : 0;
}

rt::Value GridCore::currentField() const {
    return columnField(COLUMNAACTIVA);
}

bool GridCore::SICOLEDITABLE() const {
    if (!SIEDITABLE || FILASPAGINA <= 0 || FILAACTUAL <= 0) return false;
    const rt::Value def = columns_.columnDefinition(COLUMNAACTIVA);
    if (!def.isArray() || def.len() < 6) return false;
    const int kind = definitionEditKind(def);
    return kind != kNoEdit && kind != kEditShownOnly;
}

int GridCore::GETCELLRECT(int nRow, int nColumn, GridRect& r) const {
    if (!columns_.isColumn(nColumn)) {
        r = {};
        return 0;
    }
    r.left = columns_.screenLeft(nColumn);
    r.right = columns_.screenRight(nColumn);
    r.top = TAMCABECERA + (nRow - 1) * TAMFILA;
    r.bottom = r.top + TAMFILA;
    return columns_.column(nColumn).width;
}

int GridCore::GETCURRENTCELLRECT(GridRect& r) const {
    return GETCELLRECT(FILAACTUAL, COLUMNAACTIVA, r);
}

void GridCore::SETCOLVAL(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue) {
    if (owner_) owner_->GRIDPONVALOR(NOMBREGRID, nRecno, symField, xValue);
    FILAACTUAL = editRow_;
}

void GridCore::repaintCell() {
    GridRect r;
    GETCURRENTCELLRECT(r);
    view_.invalidateRect(r);
    view_.updateNow();
}

void GridCore::endImmediateEdit(const rt::Value& value, const rt::Value& field) {
    SIEDITANDO = false;
    SETCOLVAL(editRecno_, field, value);
    if (server_) server_->GOTO(editRecno_);
    REFRESCACROW();
    view_.takeFocus();
}

void GridCore::STARTEDIT() {
    const int64_t recno = currentRecno();
    const rt::Value field = currentField();
    const int key = startingKey;
    if (!SICOLEDITABLE()) {
        if (key >= 32 && key <= 256) {
            forwardChar(key, TypedCell{recno, field});
        } else {
            forwardControl(key);
        }
        return;
    }
    if (SIEDITANDO) STOPEDIT(true);
    SIEDITANDO = true;
    if (owner_) {
        const std::optional<bool> allowed = owner_->GRIDSIEDITAMOS(NOMBREGRID, recno, field);
        if (allowed && !*allowed) {
            if (key == 13) {
                if (!forwardControl(13)) VETESIGUIENTE();
            } else if (key > 31) {
                forwardChar(key, TypedCell{recno, field});
            }
            SIEDITANDO = false;
            return;
        }
    }
    GridRect cell;
    GETCELLRECT(FILAACTUAL, COLUMNAACTIVA, cell);
    editRecno_ = recno;
    if (server_) server_->GOTO(recno);
    editRow_ = FILAACTUAL;
    const rt::Value def = columns_.columnDefinition(COLUMNAACTIVA);
    const rt::Value param = definitionSlot(def, kEdicionVarios);
    const int fieldPos = server_ ? server_->FIELDPOS(definitionField(def)) : 0;
    const rt::Value stored = fieldPos > 0 ? server_->FIELDGET(fieldPos) : rt::Value();
    switch (definitionEditKind(def)) {
        case kEditOwnerMethod: {
            const rt::Value v =
                owner_ ? owner_->callMethod(param.asString(), NOMBREGRID, key) : rt::Value();
            if (!v.isNil()) endImmediateEdit(v, field);
            break;
        }
        case kEditLookUp:
            if (owner_) owner_->GRIDBUSCAR(NOMBREGRID, editRecno_, field);
            endImmediateEdit(rt::Value(), field);
            break;
        case kEditToggle:
            endImmediateEdit(!BUFFERVALOR(FILAACTUAL, COLUMNAACTIVA).asLogical(), field);
            break;
        case kEditList: {
            editorKind_ = kEditList;
            editColumn_ = COLUMNAACTIVA;
            ignoreFocusLoss_ = true;
            const GridRect r{cell.left - 1, cell.top - 1, cell.right,
                             cell.top - 1 + (view_.controlHeight() - cell.top)};
            if (!view_.openListEditor(r, param, key >= 32 ? rt::Value() : stored,
                                      key >= 32 ? key : 0)) {
                abandonEditor();
            }
            startingKey = 0;
            break;
        }
        case kEditText: {
            editorKind_ = kEditText;
            editColumn_ = COLUMNAACTIVA;
            ignoreFocusLoss_ = true;
            const GridRect r{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
            std::string text;
            std::optional<rt::Value> asked =
                owner_ ? owner_->GRIDTOMAVALOR(NOMBREGRID, recno, field) : std::nullopt;
            if (asked) {
                text = textOf(*asked);
            } else if (!stored.isNil()) {
                text = textOf(stored);
            } else if (owner_) {
                text = textOf(owner_->COLUMNA(field));
            }
            repaintCell();
            if (!view_.openTextEditor(r, param, text, key >= 32 ? key : 0)) abandonEditor();
            startingKey = 0;
            break;
        }
        default:
            break;
    }
}

void GridCore::abandonEditor() {
    editorKind_ = 0;
    ignoreFocusLoss_ = false;
    SIEDITANDO = false;
}

void GridCore::STOPEDIT(bool lCommit) {
    if (editBusy_) return;
    if (!SIEDITANDO || editorKind_ == 0) {
        SIEDITANDO = false;
        return;
    }
    FlagGuard busy(editBusy_, true, false);
    std::optional<rt::Value> value;
    if (lCommit) value = view_.editorValue();
    view_.lockEditor();
    if (value) SETCOLVAL(editRecno_, columnField(editColumn_), *value);
    const int64_t noted = server_ ? server_->RECNO() : 0;
    view_.destroyEditor();
    editorKind_ = 0;
    ignoreFocusLoss_ = false;
    SIEDITANDO = false;
    view_.takeFocus();
    FILAACTUAL = editRow_;
    if (server_) server_->GOTO(noted);
    REFRESCACROW();
}

void GridCore::WM_GRIDFINEDICION(int wParam, int lParam) {
    DIREDICION = lParam;
    if (SIEDITANDO) STOPEDIT(wParam > 0);
    switch (DIREDICION) {
        case 1:
        case 2:
            MOVEPTR(DIREDICION);  // one row up or down
            break;
        case 3:
            VETESIGUIENTE();
            break;
        case 4:
            if (COLUMNAACTIVA > 1) {
                --COLUMNAACTIVA;
                refreshAt(3);
            }
            break;
        case 5:
            VETEALCAMPO(targetField_);
            break;
        case 6:
            VETEABAJOCAMPO(targetField_);
            break;
        default:
            break;
    }
}

void GridCore::SIEDITABLEAUTOMATICO() {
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

void GridCore::DIREDICIONSALTAA(const rt::Value& symField, bool lNextRow) {
    DIREDICION = lNextRow ? 6 : 5;
    targetField_ = symField;
}

void GridCore::DIREDICIONSALTAPOS(int nColumn, bool lNextRow) {
    // A number that is no displayed column has no field to go to.
    if (!columns_.isColumn(nColumn)) return;
    DIREDICIONSALTAA(columnField(nColumn), lNextRow);
}

rt::Value GridCore::MIRASIGUIENTECAMPO() const {
    return COLUMNAACTIVA >= 0 && COLUMNAACTIVA < NCOLVISIBLES() ? columnField(COLUMNAACTIVA + 1)
                                                                : rt::Value();
}

int GridCore::MIRACOLCAMPO(const rt::Value& symField) const {
    return symField.isString() || symField.isSymbol() ? columns_.MIRACOLCAMPO(symField.asString())
                                                      : 0;
}

void GridCore::VETESIGUIENTE() {
    if (COLUMNAACTIVA < NCOLVISIBLES()) {
        ++COLUMNAACTIVA;
        refreshAt(3);
    } else {
        COLUMNAACTIVA = 1;
        VSCROLL(SB_LINEDOWN, 0);
    }
}

void GridCore::VETEALCAMPO(const rt::Value& symField) {
    if (const int c = MIRACOLCAMPO(symField); c > 0) {
        COLUMNAACTIVA = c;
        refreshAt(3);
    }
}

void GridCore::VETEABAJOCAMPO(const rt::Value& symField) {
    if (const int c = MIRACOLCAMPO(symField); c > 0) {
        COLUMNAACTIVA = c;
        VSCROLL(SB_LINEDOWN, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting support

void GridCore::prepareRow(int nRow) {
    const bool current = nRow == FILAACTUAL;
    tmp = {COLORTEXTO, colorFondo_, COLORTEXTOCA, COLORFONDOCA};
    if (SIPREGUNTACOLOR && nRow <= FILASPAGINA && server_ && owner_) {
        data::TableProtocol& s = *server_;
        const int64_t noted = s.RECNO();
        if (noted != rowRecno_[nRow]) s.GOTO(rowRecno_[nRow]);
        owner_->GRIDPREGUNTACOLOR(NOMBREGRID, current, tmp);
        if (s.RECNO() != noted) s.GOTO(noted);
    }
    if (current) {
        AJUSTASCROLL(nRow);
        if (server_ && server_->RECNO() != rowRecno_[nRow]) server_->GOTO(rowRecno_[nRow]);
        if (SILINEACOMPLETA) {
            tmp.TMPCOLORTEXTO = tmp.TMPCOLORTEXTOCA;
            tmp.TMPCOLORFONDO = tmp.TMPCOLORFONDOCA;
        }
    }
}

}  // namespace windows
