#pragma once
// The grid JGRIDE without its window: the page of records read from the data server, the cache
// of display values, the vertical moves and scroll-bar arithmetic, the keyboard and mouse
// rules, the cell-edit state machine and the events it sends to its owner. The window it lives
// in answers the small GridView interface; tests give it a fake one.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_protocol.h"
#include "platform/gui/canvas.h"
#include "platform/runtime/value.h"
#include "windows/grid_columns.h"
#include "windows/grid_owner.h"
#include "windows/grid_record_cache.h"
#include "windows/grid_view.h"

namespace windows {

// Virtual-key codes the grid acts on (the window system's numbering, kept because owners list
// extra keys in ATECLASCONTROL by these codes).
enum VirtualKey {
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
};
// Scroll request codes.
enum ScrollCode {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5
};
enum class MouseButton { Left = 1, Right = 2, Other = 3 };

class GridCore {
  public:
    static constexpr int kSlots = GridRecordCache::kSlots;
    static constexpr int kMaxPageRows = 255;
    static constexpr int kScrollScale = 32000;
    static constexpr Colour kMarkerColour = 0x00003366;  // RGB(102, 51, 0)

    // INIT's steps that need no window: look settings, columns, cache, horizontal position.
    // The window calls INIT once it can answer GridView (its font and the horizontal position
    // need it).
    explicit GridCore(GridView& view);
    virtual ~GridCore() = default;
    void INIT();
    GridCore(const GridCore&) = delete;
    GridCore& operator=(const GridCore&) = delete;

    void setOwner(GridOwner* owner) { owner_ = owner; }
    GridOwner* owner() const { return owner_; }
    // NOMBREGRID: the first argument of most owner events.
    rt::Symbol NOMBREGRID{"GRID"};

    // --- construction and columns
    void SETUP(data::TableProtocol* oServer, const rt::Value& aDLV, const rt::Value& aCols);
    void PONDB(data::TableProtocol* oServer);
    data::TableProtocol* SERVIDOR() const { return server_; }
    void ADLVRACIONALIZA(const rt::Value& aDLV) { columns_.ADLVRACIONALIZA(aDLV); }
    void ADDCOLUMN(std::string cHeader, int nDef, int nWidth, int nAlign,
                   std::optional<Colour> uTextColor, std::optional<Colour> uBackColor);
    void PONERCOLUMNAS(const rt::Value& aCols);
    void NUEVACOLUMNA(int nDef);
    void BORRACOLUMNA(int nDef);
    bool MUEVEACOLUMNA(int nTarget);
    bool MUEVECOLUMNA();
    void ESCONDECOLHASTA(int n);
    void RESETCOLUMNAS();
    void RELEECABECERAS();
    rt::Value ACOLUMNAS() const { return columns_.ACOLUMNAS(); }
    rt::Value ACOLUMNASN() const { return columns_.ACOLUMNASN(); }
    bool SIESTACAMPO(const rt::Value& symField) const { return MIRACOLCAMPO(symField) > 0; }
    int ANCHODESDE(int n) const { return columns_.ANCHODESDE(n); }
    int ANCHOHASTA(int n) const { return columns_.ANCHOHASTA(n); }
    const GridColumns& columns() const { return columns_; }
    int NCOLVISIBLES() const { return columns_.NCOLVISIBLES(); }
    const rt::Value& ADLV() const { return columns_.ADLV(); }
    std::string PICNUMERO;

    // --- fonts and measuring
    // The grid's font (HFUENTE), its character height MulDiv(nPoints, dpi, 72) pixels.
    const gui::CanvasFont& ASSIGNFONT(std::string cFace, int nPoints, bool lBold, bool lItalic);
    const gui::CanvasFont& ASSIGNFIXEDFONT();
    const gui::CanvasFont& HFUENTE() const { return font_; }
    int TAM10X() const;
    int TAMTXT(std::string_view cText) const;

    // --- look
    Colour COLORTEXTO = 0, COLORTEXTOCA = 0, COLORFONDOCA = 0, COLORNUMEROSNEGATIVOS = 0;
    Colour COLORTEXTOH = 0, COLORFONDOH = 0, COLORRECUADROH = 0, COLORLINEAS = 0;
    Colour COLORMARCAS = kMarkerColour;
    // Writing the back colour also sets the lines 30 % darker.
    void COLORFONDO(Colour c);
    Colour COLORFONDO() const { return colorFondo_; }
    RowColours tmp;  // TMPCOLORTEXTO ... of the row being painted
    bool SILINEACOMPLETA = true;
    bool SIIMPLINEASSEP = true;
    bool SIMARCOCOL = true;
    bool SIPREGUNTACOLOR = false;
    bool SISCROLL = true;
    bool SIMOVCOLUMNAS = true;
    bool SITAMCOLUMNAS = true;
    bool SIEDITABLE = false;
    int TAMFILA = 18;
    int TAMCABECERA = 18;
    int ALTURAREG() const { return TAMFILA; }
    int ALTURACAB() const { return TAMCABECERA; }
    std::vector<int> ATECLASCONTROL;
    // No bounds test on writing: an out-of-range column shows no current cell and edits nothing.
    int COLUMNAACTIVA = 1;
    bool SIPREPARADO = false;

    // --- page and cache
    void BUFFERRESET();
    bool READPAGE(int64_t nRecno, int64_t nSelect);
    void BUFFERLEEDBF(int nRow);
    // The display value of page row nRow, displayed column nCol; "" beyond the filled rows or
    // the displayed columns.
    rt::Value BUFFERVALOR(int nRow, int nCol) const;
    bool UPDATEROW(int nRow);
    int64_t GETCURREC() const;
    bool UPDATEREC(int64_t nRecno);
    void REFRESH(int nMode = 2);
    void REFRESCACROW();
    void ACTUALIZA(int nMode);
    int ROWCOUNT = 0;
    int FILASLEIDAS = 0;
    int FILASPAGINA = 0;
    int FILAACTUAL = 0;
    bool SIPRIMERAPAGINA = false;
    bool SIULTIMAPAGINA = false;
    bool SIPAGINANDO = false;
    int64_t RECNOFILA(int nRow) const { return rowRecno_[clampRow(nRow)]; }
    // How many field values the cache has read from the server (FIELDGET calls), for tests and
    // benchmarks: painting and moving inside the page read none.
    int64_t fieldReads() const { return fieldReads_; }

    // --- scrolling and sizing
    void SETUPSIZE();
    bool GETROWRECT(int nRow, GridRect& r) const;
    int ANCHURA() const;
    void VSCROLL(int nCode, int nPos);
    void MOVEPTR(int nMove);
    void AJUSTASCROLL(int nRow);
    int RANGOSCROLL = 0;
    // The scroll bar's last range and position, as given to the view.
    int scrollMaximum() const { return scrollMax_; }
    int scrollPosition() const { return scrollPos_; }
    // The marker flags the last paint of the strip left.
    bool SIMASDERECHA = false;
    bool SIMASIZQUIERDA = false;
    // Works out the marker flags for the control's current width (step 1 to 3 of HSCROLL).
    void computeMarkers();
    int availableWidth() const;  // control width - VSCROLLX - 2
    int controlWidth() const { return view_.controlWidth(); }
    int controlHeight() const { return view_.controlHeight(); }
    int scrollBarWidth() const { return view_.scrollBarWidth(); }

    // --- keyboard and mouse (y measured from the top of the control)
    bool keyDown(int vk, bool shift, bool ctrl);
    void charTyped(int code);
    void wheel(int delta, bool ctrl);
    void MOUSEBUTTONDOWN(MouseButton b, int x, int y);
    void MOUSEBUTTONDOUBLECLICK(int x, int y);
    void MOUSEMOVE(int x, int y);
    void MOUSEDRAG(int x, bool leftDown);
    void MOUSEBUTTONUP(MouseButton b, int x, int y);
    void FOCUSCHANGE(bool gained);
    bool hasFocus() const { return hasFocus_; }
    void STOPCAPT();
    int COLRESAREA(int nX);
    int RESCOLWDT(int nX) const { return columns_.RESCOLWDT(hit_.column, nX); }
    // DRAWHLINE: the strokes of the drag feedback for the current drag x.
    std::vector<GridRect> dragStrokes() const;
    bool holdsCapture() const { return capture_; }
    int dragX() const { return dragX_; }
    const HeaderHit& headerHit() const { return hit_; }
    // BTMIRARCONF: the configuration button was pressed.
    void BTMIRARCONF();
    void BTBARCREA();
    void BTBARSITUA();

    // --- cell editing
    void STARTEDIT();
    void STOPEDIT(bool lCommit);
    void SETCOLVAL(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue);
    bool SICOLEDITABLE() const;
    int GETCELLRECT(int nRow, int nColumn, GridRect& r) const;
    int GETCURRENTCELLRECT(GridRect& r) const;
    void SIEDITABLEAUTOMATICO();
    int DIREDICION = 0;
    void DIREDICIONSALTAA(const rt::Value& symField, bool lNextRow);
    void DIREDICIONSALTAPOS(int nColumn, bool lNextRow);
    rt::Value MIRASIGUIENTECAMPO() const;
    int MIRACOLCAMPO(const rt::Value& symField) const;
    void VETESIGUIENTE();
    void VETEALCAMPO(const rt::Value& symField);
    void VETEABAJOCAMPO(const rt::Value& symField);
    // WM_GRIDFINEDICION: the editor posted the end of its edit.
    void WM_GRIDFINEDICION(int wParam, int lParam);
    bool SIEDITANDO = false;
    int startingKey = 0;
    bool editorOpen() const { return editorKind_ != 0; }
    int editorKind() const { return editorKind_; }
    // The grid's own focus loss to a new editor does not end the edit.
    bool ignoresNextFocusLoss() const { return ignoreFocusLoss_; }

    // --- painting support (the painter's side of PAINTROW)
    // Steps 1 to 4 of painting a row: resets the row colours, asks the owner, and for the
    // current row places the scroll bar and leaves the server on its record.
    void prepareRow(int nRow);
    // The field symbol of displayed column c's definition; nil when none.
    rt::Value columnField(int c) const;

  protected:
    GridView& view() { return view_; }

  private:
    int clampRow(int nRow) const { return nRow < 0 ? 0 : (nRow > kSlots ? kSlots : nRow); }
    void resolveFields();
    rt::Value displayValue(int col);
    void setCurrentRow(int row);  // FILAACTUAL with both rows repainted
    void scrollColumnsAndRepaint(int n);
    bool onMarker(int x, int y);
    int rowAt(int y) const;
    rt::Value currentField() const;
    int64_t currentRecno() const;
    void endImmediateEdit(const rt::Value& value, const rt::Value& field);
    bool forwardChar(int key, const std::optional<TypedCell>& cell);
    bool forwardControl(int key);
    void repaintCell();
    void abandonEditor();              // an editor that could not open leaves no edit behind
    int columnAvailableWidth() const;  // control width - VSCROLLX - 10

    GridView& view_;
    GridOwner* owner_ = nullptr;
    data::TableProtocol* server_ = nullptr;
    GridColumns columns_;
    gui::CanvasFont font_;
    Colour colorFondo_ = 0;

    // The page.
    std::array<int64_t, kSlots + 1> rowRecno_{};
    std::array<int, kSlots + 1> rowSlot_{};
    GridRecordCache cache_;
    int64_t fieldReads_ = 0;
    std::vector<int> fieldPos_;  // server field of each displayed column, 0 = none
    bool fieldsResolved_ = false;

    // Scroll-bar knowledge. Counting keys or finding a key's number walks the table when
    // deleted records are hidden, so the grid asks the key count again only when the owner
    // may have changed the data (a refresh, an edit), and knows one page row's key number (the
    // anchor) from the move that made the page: page rows are consecutive keys, the first
    // record's key is 1, the last record's is the key count, a skip of n moves n keys, and a
    // thumb drop lands on the key asked.
    int64_t dataGeneration_ = 0;
    int64_t countGeneration_ = -1;
    int64_t keyCount_ = 0;
    int anchorRow_ = 0;
    int64_t anchorKey_ = 0;
    int64_t anchorGeneration_ = -1;
    int64_t pendingDelta_ = 0;       // keys between the old and the new first row
    int64_t pendingDeltaRecno_ = 0;  // the record expected as the new first row
    int64_t pendingKeyRecno_ = 0;    // a record whose key number is known ...
    int64_t pendingKey_ = 0;         // ... and that number
    void setAnchor(int row, int64_t key);
    void refreshAt(int nMode);  // REFRESH for the grid's own moves: the data did not change
    // The server just skipped `delta` keys from the first row to the next page's first row.
    void expectShift(int64_t delta);
    // Anchors the page at the record whose key the last thumb drop asked for.
    void takePendingKey();
    bool scrollBarMade_ = false;
    int scrollMax_ = 0;
    int scrollPos_ = 0;

    // Mouse and focus.
    bool hasFocus_ = false;
    bool capture_ = false;
    HeaderHit hit_;
    int dragX_ = 0;
    bool feedbackShown_ = false;

    // Editing.
    bool editBusy_ = false;
    int editorKind_ = 0;
    int editColumn_ = 0;
    int64_t editRecno_ = 0;
    int editRow_ = 0;
    bool ignoreFocusLoss_ = false;
    rt::Value targetField_;
};

// A number, date or logical as the grid shows it as text; texts as they are; nil as "".
std::string textOf(const rt::Value& v);

// RGB bytes each darkened by nPercent (0 to 100), with MulDiv's rounding.
Colour VTDARKCOLOR(Colour nColor, int nPercent);

}  // namespace windows
