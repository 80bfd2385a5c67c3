/*
 * Runs the life of one cell edit, from the key or click that asks for it to the cursor move
 * afterwards. STARTEDIT asks the owner, notes the edited row and record, and then either finishes
 * at once through endImmediateEdit or opens an editor on the view. An open editor ends in
 * STOPEDIT, and both ways hand the value to SETCOLVAL. SIEDITANDO marks an edit under way, while a
 * nonzero editorKind_ means that it has an editor. WM_GRIDFINEDICION ends the edit first and moves
 * the cursor after it.
 */
#include "windows/grid_edit.h"

#include "windows/flag_guard.h"
#include "windows/grid.h"

namespace windows {

GridEdit::GridEdit(GridCore& grid, GridView& view) : grid_(grid), view_(view) {}

data::TableProtocol* GridEdit::server() const {
    return grid_.SERVIDOR();
}

GridPage& GridEdit::page() {
    return grid_.page();
}

const GridPage& GridEdit::page() const {
    return grid_.page();
}

rt::Value GridEdit::currentField() const {
    return grid_.columnField(grid_.COLUMNAACTIVA);
}

bool GridEdit::SICOLEDITABLE() const {
    if (!grid_.SIEDITABLE || page().FILASPAGINA <= 0 || page().FILAACTUAL <= 0) return false;
    const rt::Value def = grid_.columns().columnDefinition(grid_.COLUMNAACTIVA);
    // Shorter definitions count as not editable, so the edit kind is asked here only of one with
    // at least six slots.
    if (!def.isArray() || def.len() < 6) return false;
    const int kind = definitionEditKind(def);
    return kind != kNoEdit && kind != kEditShownOnly;
}

void GridEdit::SETCOLVAL(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue) {
    if (grid_.owner()) grid_.owner()->GRIDPONVALOR(grid_.NOMBREGRID, nRecno, symField, xValue);
    page().FILAACTUAL = editRow_;
}

void GridEdit::repaintCell() {
    GridRect r;
    grid_.GETCURRENTCELLRECT(r);
    view_.invalidateRect(r);
    view_.updateNow();
}

void GridEdit::endImmediateEdit(const rt::Value& value, const rt::Value& field) {
    // Cleared before the owner is called, so a focus loss during its handler finds no edit to end.
    // The table then goes to the edited record because REFRESCACROW reads the row's fields from
    // wherever the table stands.
    SIEDITANDO = false;
    SETCOLVAL(editRecno_, field, value);
    if (server()) server()->GOTO(editRecno_);
    page().REFRESCACROW();
    view_.takeFocus();
}

void GridEdit::STARTEDIT() {
    GridOwner* const owner = grid_.owner();
    const int64_t recno = page().currentRecno();
    const rt::Value field = currentField();
    const int key = startingKey;
    if (!SICOLEDITABLE()) {
        if (key >= 32 && key <= 256) {
            grid_.forwardChar(key, TypedCell{recno, field});
        } else {
            grid_.forwardControl(key);
        }
        return;
    }
    if (SIEDITANDO) STOPEDIT(true);
    SIEDITANDO = true;
    if (owner) {
        // An owner that does not answer the question leaves allowed empty, and the edit goes
        // ahead.
        const std::optional<bool> allowed = owner->GRIDSIEDITAMOS(grid_.NOMBREGRID, recno, field);
        if (allowed && !*allowed) {
            if (key == 13) {
                if (!grid_.forwardControl(13)) VETESIGUIENTE();
            } else if (key > 31) {
                grid_.forwardChar(key, TypedCell{recno, field});
            }
            SIEDITANDO = false;
            return;
        }
    }
    GridRect cell;
    grid_.GETCELLRECT(page().FILAACTUAL, grid_.COLUMNAACTIVA, cell);
    // Set only after the STOPEDIT above, which still needs the record and row of the edit it
    // closes.
    editRecno_ = recno;
    if (server()) server()->GOTO(recno);
    editRow_ = page().FILAACTUAL;
    const rt::Value def = grid_.columns().columnDefinition(grid_.COLUMNAACTIVA);
    const rt::Value param = definitionSlot(def, kEdicionVarios);
    const int fieldPos = server() ? server()->FIELDPOS(definitionField(def)) : 0;
    const rt::Value stored = fieldPos > 0 ? server()->FIELDGET(fieldPos) : rt::Value();
    switch (definitionEditKind(def)) {
        case kEditOwnerMethod: {
            const rt::Value v =
                owner ? owner->callMethod(param.asString(), grid_.NOMBREGRID, key) : rt::Value();
            // A nil answer leaves SIEDITANDO set without an editor kind; the next STOPEDIT then
            // just clears it.
            if (!v.isNil()) endImmediateEdit(v, field);
            break;
        }
        case kEditLookUp:
            if (owner) owner->GRIDBUSCAR(grid_.NOMBREGRID, editRecno_, field);
            endImmediateEdit(rt::Value(), field);
            break;
        case kEditToggle:
            endImmediateEdit(
                !page().BUFFERVALOR(page().FILAACTUAL, grid_.COLUMNAACTIVA).asLogical(), field);
            break;
        case kEditList: {
            editorKind_ = kEditList;
            editColumn_ = grid_.COLUMNAACTIVA;
            // Must be set before the editor opens: the grid loses the focus to it, and focusLost
            // would otherwise end the edit just begun.
            ignoreFocusLoss_ = true;
            // The cell's top cancels out of the bottom edge, which is the control height less one:
            // 299 for a height of 300, whatever the row.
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
            editColumn_ = grid_.COLUMNAACTIVA;
            ignoreFocusLoss_ = true;
            const GridRect r{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
            std::string text;
            // The owner's text comes first, then the table's field with its decimals, then the
            // owner's COLUMNA. A stored value that is not nil implies a server, so the second
            // branch may use it unchecked.
            std::optional<rt::Value> asked =
                owner ? owner->GRIDTOMAVALOR(grid_.NOMBREGRID, recno, field) : std::nullopt;
            if (asked) {
                text = textOf(*asked);
            } else if (!stored.isNil()) {
                text = textOf(stored, server()->fieldDecimals(fieldPos));
            } else if (owner) {
                text = textOf(owner->COLUMNA(field));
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

void GridEdit::abandonEditor() {
    editorKind_ = 0;
    ignoreFocusLoss_ = false;
    SIEDITANDO = false;
}

void GridEdit::STOPEDIT(bool lCommit) {
    if (editBusy_) return;
    if (!SIEDITANDO || editorKind_ == 0) {
        SIEDITANDO = false;
        return;
    }
    // Destroying the editor or moving the focus can call back into focusLost; the flag makes that
    // nested STOPEDIT return at once.
    FlagGuard busy(editBusy_, true, false);
    std::optional<rt::Value> value;
    if (lCommit) value = view_.editorValue();
    view_.lockEditor();
    // The column is the one noted at the start, since COLUMNAACTIVA may have changed while the
    // editor was open.
    if (value) SETCOLVAL(editRecno_, grid_.columnField(editColumn_), *value);
    const int64_t noted = server() ? server()->RECNO() : 0;
    view_.destroyEditor();
    editorKind_ = 0;
    ignoreFocusLoss_ = false;
    SIEDITANDO = false;
    view_.takeFocus();
    page().FILAACTUAL = editRow_;
    if (server()) server()->GOTO(noted);
    page().REFRESCACROW();
}

void GridEdit::WM_GRIDFINEDICION(int wParam, int lParam) {
    // Stored before STOPEDIT because the owner may call DIREDICIONSALTAA while it receives the
    // value. With lParam 3 and such a call for the next row, DIREDICION becomes 6 and the switch
    // goes to the target field instead.
    DIREDICION = lParam;
    if (SIEDITANDO) STOPEDIT(wParam > 0);
    switch (DIREDICION) {
        case 1:
        case 2:
            page().MOVEPTR(DIREDICION);  // one row up or down
            break;
        case 3:
            VETESIGUIENTE();
            break;
        case 4:
            if (grid_.COLUMNAACTIVA > 1) {
                --grid_.COLUMNAACTIVA;
                page().refreshAt(3);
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

void GridEdit::DIREDICIONSALTAA(const rt::Value& symField, bool lNextRow) {
    DIREDICION = lNextRow ? 6 : 5;
    targetField_ = symField;
}

void GridEdit::DIREDICIONSALTAPOS(int nColumn, bool lNextRow) {
    // A number that is no displayed column has no field to go to.
    if (!grid_.columns().isColumn(nColumn)) return;
    DIREDICIONSALTAA(grid_.columnField(nColumn), lNextRow);
}

rt::Value GridEdit::MIRASIGUIENTECAMPO() const {
    return grid_.COLUMNAACTIVA >= 0 && grid_.COLUMNAACTIVA < grid_.NCOLVISIBLES()
               ? grid_.columnField(grid_.COLUMNAACTIVA + 1)
               : rt::Value();
}

void GridEdit::VETESIGUIENTE() {
    if (grid_.COLUMNAACTIVA < grid_.NCOLVISIBLES()) {
        ++grid_.COLUMNAACTIVA;
        page().refreshAt(3);
    } else {
        grid_.COLUMNAACTIVA = 1;
        page().VSCROLL(SB_LINEDOWN, 0);
    }
}

void GridEdit::VETEALCAMPO(const rt::Value& symField) {
    // A target that is nil or not displayed gives 0 and leaves the cursor where it is.
    if (const int c = grid_.MIRACOLCAMPO(symField); c > 0) {
        grid_.COLUMNAACTIVA = c;
        page().refreshAt(3);
    }
}

void GridEdit::VETEABAJOCAMPO(const rt::Value& symField) {
    if (const int c = grid_.MIRACOLCAMPO(symField); c > 0) {
        grid_.COLUMNAACTIVA = c;
        page().VSCROLL(SB_LINEDOWN, 0);
    }
}

void GridEdit::focusLost() {
    if (!SIEDITANDO) return;
    if (ignoreFocusLoss_) {
        // The pardon covers one loss; the next one ends the edit with its value.
        ignoreFocusLoss_ = false;
    } else {
        STOPEDIT(true);
    }
}

}  // namespace windows
