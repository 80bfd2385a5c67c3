#pragma once
// The grid JGRIDE without its window: its columns, look and font, the keyboard and mouse rules
// and the events it sends to its owner. Two parts it owns hold the rest: the page of records
// with its moves and scroll bar (GridPage, grid_page.h) and the cell edit (GridEdit,
// grid_edit.h). The window it lives in answers the small GridView interface; tests give it a
// fake one.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_protocol.h"
#include "platform/gui/canvas.h"
#include "platform/gui/virtual_keys.h"
#include "platform/runtime/value.h"
#include "windows/grid_columns.h"
#include "windows/grid_edit.h"
#include "windows/grid_owner.h"
#include "windows/grid_page.h"
#include "windows/grid_view.h"

namespace windows {

// The grid acts on keys by their virtual-key codes.
using enum gui::VirtualKey;
enum class MouseButton { Left = 1, Right = 2, Other = 3 };

class GridCore {
  public:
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

    // --- the page of records (its rows, the current row, the moves and the scroll bar)
    GridPage& page() { return page_; }
    const GridPage& page() const { return page_; }
    // The owner may have changed records: the page's REFRESH.
    void REFRESH(int nMode = 2) { page_.REFRESH(nMode); }

    // --- sizing and the horizontal markers
    // The rows the control's height holds, then the page read again at the server's record.
    void SETUPSIZE();
    int ANCHURA() const;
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
    const HeaderHit& headerHit() const { return hit_; }
    // BTMIRARCONF: the configuration button was pressed.
    void BTMIRARCONF();
    void BTBARCREA();
    void BTBARSITUA();
    // BTBARCREA has made the scroll bar.
    bool hasScrollBar() const { return scrollBarMade_; }

    // --- cells and the cell edit
    GridEdit& edit() { return edit_; }
    const GridEdit& edit() const { return edit_; }
    // Ends an open cell edit: the edit's STOPEDIT.
    void STOPEDIT(bool lCommit) { edit_.STOPEDIT(lCommit); }
    // The rectangle of the cell at page row nRow, displayed column nColumn, and its width; an
    // empty rectangle and 0 for no displayed column.
    int GETCELLRECT(int nRow, int nColumn, GridRect& r) const;
    int GETCURRENTCELLRECT(GridRect& r) const;
    // SIEDITABLE when any column definition has an edit kind; otherwise neither editable nor
    // with a column frame (SIMARCOCOL).
    void SIEDITABLEAUTOMATICO();
    // The displayed column of field symField (a symbol or text); 0 when none.
    int MIRACOLCAMPO(const rt::Value& symField) const;
    // Sends a typed character / a control key the grid does not handle to the owner
    // (GRIDTECLAPULSADA / GRIDTECLACONTROL); false when there is no owner or it has no handler.
    bool forwardChar(int key, const std::optional<TypedCell>& cell);
    bool forwardControl(int key);

    // --- painting support (the painter's side of PAINTROW)
    // Steps 1 to 4 of painting a row: resets the row colours, asks the owner, and for the
    // current row places the scroll bar and leaves the server on its record.
    void prepareRow(int nRow);
    // The field symbol of displayed column c's definition; nil when none.
    rt::Value columnField(int c) const;

  protected:
    GridView& view() { return view_; }

  private:
    void scrollColumnsAndRepaint(int n);
    bool onMarker(int x, int y);
    int rowAt(int y) const;
    int columnAvailableWidth() const;  // control width - VSCROLLX - 10

    GridView& view_;
    GridOwner* owner_ = nullptr;
    data::TableProtocol* server_ = nullptr;
    GridColumns columns_;
    gui::CanvasFont font_;
    Colour colorFondo_ = 0;

    GridPage page_;
    GridEdit edit_;
    bool scrollBarMade_ = false;

    // Mouse and focus.
    bool hasFocus_ = false;
    bool capture_ = false;
    HeaderHit hit_;
    int dragX_ = 0;
    bool feedbackShown_ = false;
};

// A number, date or logical as the grid shows it as text; texts as they are; nil as "".
// A number has `decimals` decimals when given (a field's value those of its field, as many as
// the record holds, so a text the grid shows or edits reads back as the stored amount), else
// the run time's setting.
std::string textOf(const rt::Value& v, int decimals = -1);

// RGB bytes each darkened by nPercent (0 to 100), with MulDiv's rounding.
Colour VTDARKCOLOR(Colour nColor, int nPercent);

}  // namespace windows
