#pragma once
// The grid's cell edit (GridEdit): whether the current cell may be edited, entering the edit
// by the column's edit kind (an owner method, a look-up, a toggle, a list or a text editor),
// leaving it with or without the editor's value, and where the cursor goes after it.
#include <cstdint>

#include "data/table_protocol.h"
#include "platform/runtime/value.h"
#include "windows/grid_view.h"

namespace windows {

class GridCore;
class GridPage;

// The edited cell is the grid's current row and active column (COLUMNAACTIVA) when the edit
// starts; the value goes to the owner (GRIDPONVALOR), never to the table directly.
class GridEdit {
  public:
    // The edit of `grid`, whose editors open on `view`; both outlive it.
    GridEdit(GridCore& grid, GridView& view);
    GridEdit(const GridEdit&) = delete;
    GridEdit& operator=(const GridEdit&) = delete;

    // True when the grid is editable, the page has rows, and the active column's definition
    // has an edit kind that edits (not none, not shown only).
    bool SICOLEDITABLE() const;
    // Edits the current cell, startingKey the key that asked (0 a click, 13 Enter, else the
    // typed character, which the editor then types). A cell that cannot be edited, or that the
    // owner refuses (GRIDSIEDITAMOS), sends the key to the owner instead; Enter refused goes to the
    // owner, or to the next cell when the owner does not take it. An edit already open is ended
    // with its value first. The list and text kinds clear startingKey.
    void STARTEDIT();
    // Ends the open editor: lCommit gives its value to the owner (SETCOLVAL); the row is read
    // again and the grid takes the focus. Does nothing while an end runs; without an editor
    // it only clears SIEDITANDO.
    void STOPEDIT(bool lCommit);
    // Gives the owner xValue for field symField of record nRecno (GRIDPONVALOR) and puts the
    // current row back on the edited row.
    void SETCOLVAL(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue);
    // WM_GRIDFINEDICION: the editor posted the end of its edit: wParam > 0 keeps its value;
    // lParam is where the cursor goes (DIREDICION: 1 up, 2 down, 3 next cell, 4 previous
    // column, 5 the field set by DIREDICIONSALTAA, 6 that field a row down, else stays).
    void WM_GRIDFINEDICION(int wParam, int lParam);
    // The grid lost the focus: ends the edit with its value, unless the loss was to the new
    // editor of this edit.
    void focusLost();
    bool SIEDITANDO = false;
    int startingKey = 0;
    int DIREDICION = 0;
    bool editorOpen() const { return editorKind_ != 0; }
    // The grid's own focus loss to a new editor does not end the edit.
    bool ignoresNextFocusLoss() const { return ignoreFocusLoss_; }

    // --- where the cursor goes after an edit
    // The next end of edit goes to field symField (lNextRow: a row down) instead of its own
    // direction.
    void DIREDICIONSALTAA(const rt::Value& symField, bool lNextRow);
    // DIREDICIONSALTAA with displayed column nColumn's field; ignored for no displayed column.
    void DIREDICIONSALTAPOS(int nColumn, bool lNextRow);
    // The field of the column after the active one; nil at the last.
    rt::Value MIRASIGUIENTECAMPO() const;
    // The next cell: the next column, or the first column of the next row.
    void VETESIGUIENTE();
    // The column of field symField on this row / on the next row; ignored for a field not shown.
    void VETEALCAMPO(const rt::Value& symField);
    void VETEABAJOCAMPO(const rt::Value& symField);

  private:
    data::TableProtocol* server() const;
    GridPage& page();
    const GridPage& page() const;
    rt::Value currentField() const;
    void endImmediateEdit(const rt::Value& value, const rt::Value& field);
    void repaintCell();
    void abandonEditor();  // an editor that could not open leaves no edit behind

    GridCore& grid_;
    GridView& view_;
    bool editBusy_ = false;
    int editorKind_ = 0;
    int editColumn_ = 0;
    int64_t editRecno_ = 0;
    int editRow_ = 0;
    bool ignoreFocusLoss_ = false;
    rt::Value targetField_;
};

}  // namespace windows
