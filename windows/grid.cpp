/*
 * Ties the column model, the page of records, the cell edit and the window's view into one grid:
 * it applies the look, builds and rearranges columns, measures text and works out sizes. Changes
 * to the columns go to GridColumns first; RESETCOLUMNAS then lays out the edges and tells the page
 * that its fields changed. SIPREPARADO is false while the column list is being rebuilt and true
 * again before the owner is told of a new width. The owner may be null, so it is tested before
 * each use.
 */
#include "windows/grid.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "platform/gui/dialog_units.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/parametros.h"
#include "windows/flag_guard.h"

namespace windows {

namespace {

constexpr const char* kSample = "pWHX123IiL";

}  // namespace

std::string textOf(const rt::Value& v, int decimals) {
    if (v.isNumeric()) return rt::lTrim(rt::str(v, -1, decimals));
    if (v.isNil()) return std::string();
    return rt::asText(v);
}

// Treats the three colour bytes separately and drops the top byte. Each keeps 100 - nPercent
// hundredths, rounded: 255 at 35 gives 255 * 65 / 100 = 165.75, so 166.
Colour VTDARKCOLOR(Colour nColor, int nPercent) {
    Colour out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int byte = static_cast<int>((nColor >> shift) & 0xFF);
        out |= static_cast<Colour>(gui::mulDiv(byte, 100 - nPercent, 100) & 0xFF) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Construction and columns

GridCore::GridCore(GridView& view) : view_(view), page_(*this, view), edit_(*this, view) {
    const startup::DLVCONFDEFECTO& look = startup::listLook();
    // Face and style only: the pixel size depends on the view's resolution, so INIT sets it
    // through ASSIGNFONT.
    font_.face = look.TIPOLETRA;
    font_.bold = look.SINEGRITA;
    font_.italic = look.SICURSIVA;
    COLORTEXTO = look.COLORTEXTO;
    colorFondo_ = look.COLORFONDO;
    COLORTEXTOCA = look.COLORTEXTOCA;
    COLORFONDOCA = look.COLORFONDOCA;
    COLORNUMEROSNEGATIVOS = look.COLORNUMEROSNEGATIVOS;
    COLORLINEAS = VTDARKCOLOR(colorFondo_, 35);
    COLORTEXTOH = look.COLORTEXTOH;
    COLORFONDOH = look.COLORFONDOH;
    COLORRECUADROH = look.COLORRECUADROH;
    TAMFILA = TAMCABECERA = look.ALTURALINEA;
    page_.BUFFERRESET();
}

void GridCore::INIT() {
    const startup::DLVCONFDEFECTO& look = startup::listLook();
    ASSIGNFONT(look.TIPOLETRA, look.TAMLETRA, look.SINEGRITA, look.SICURSIVA);
    ESCONDECOLHASTA(0);
}

void GridCore::SETUP(data::TableProtocol* oServer, const rt::Value& aDLV, const rt::Value& aCols) {
    // With GDECIMALESGRID at 2 the picture gains ".99"; below 1 it stays the integer picture.
    PICNUMERO = kIntegerPicture;
    if (startup::GDECIMALESGRID >= 1) {
        PICNUMERO += "." + std::string(static_cast<size_t>(startup::GDECIMALESGRID), '9');
    }
    // Definitions come first: the default widths and PONERCOLUMNAS below both look them up by
    // number.
    ADLVRACIONALIZA(aDLV);
    rt::Value cols = aCols;
    if (!cols.isArray() || cols.len() == 0) {
        cols = rt::Value::array();
        const int t = TAM10X();
        for (int i = 1; i <= columns_.definitionCount(); ++i) {
            cols.add(rt::Value::array({i, columns_.definitionWidth(i, t)}));
        }
    }
    PONERCOLUMNAS(cols);
    server_ = oServer;
    // PONERCOLUMNAS has already announced the new columns, but with the previous server still set,
    // so the page is told again.
    page_.fieldsChanged();
}

void GridCore::PONDB(data::TableProtocol* oServer) {
    server_ = oServer;
    page_.fieldsChanged();
}

void GridCore::ADDCOLUMN(std::string cHeader, int nDef, int nWidth, int nAlign,
                         std::optional<Colour> uTextColor, std::optional<Colour> uBackColor) {
    // A number that names no definition would read outside ADLV later: it is skipped.
    if (columns_.definition(nDef).isNil()) return;
    // The new column's edges stay 0 until RESETCOLUMNAS runs, so several columns can be added
    // before one layout.
    columns_.ADDCOLUMN(std::move(cHeader), nDef, nWidth, nAlign, uTextColor, uBackColor);
}

void GridCore::PONERCOLUMNAS(const rt::Value& aCols) {
    SIPREPARADO = false;
    columns_.clear();
    if (aCols.isArray()) {
        for (size_t i = 1; i <= aCols.len(); ++i) {
            const rt::Value& pair = aCols[i];
            // A pair is {definition number, pixel width}. Malformed pairs are skipped here, and
            // numbers without a definition inside addFromDefinition.
            if (!pair.isArray() || pair.len() < 2) continue;
            columns_.addFromDefinition(static_cast<int>(pair[1].asInt()),
                                       static_cast<int>(pair[2].asInt()));
        }
    }
    ESCONDECOLHASTA(0);
    RESETCOLUMNAS();
    SIPREPARADO = true;
}

void GridCore::NUEVACOLUMNA(int nDef) {
    SIPREPARADO = false;
    columns_.addFromDefinition(
        nDef, static_cast<int>(definitionSlot(columns_.definition(nDef), kLongitud).asInt()));
    RESETCOLUMNAS();
    SIPREPARADO = true;
    if (owner_) owner_->PANTALLAREHACERANCHO();
}

// nDef is a definition number, not a displayed position. When no column shows it, there is no new
// layout and the owner is not called.
void GridCore::BORRACOLUMNA(int nDef) {
    SIPREPARADO = false;
    const bool removed = columns_.BORRACOLUMNA(nDef, columnAvailableWidth());
    if (removed) RESETCOLUMNAS();
    SIPREPARADO = true;
    if (removed && owner_) owner_->PANTALLAREHACERANCHO();
}

// The column moved is the one held in hit_; when that is 0, GridColumns refuses and nothing is
// laid out again.
bool GridCore::MUEVEACOLUMNA(int nTarget) {
    if (!columns_.MUEVEACOLUMNA(hit_.column, nTarget)) return false;
    RESETCOLUMNAS();
    return true;
}

// Puts the grabbed column before the first shown column that starts to the right of the dragged
// left edge, or at the end when there is none. With unscrolled columns 50 wide and column 1
// grabbed at offset 10, a drag x of 130 gives 120; column 4 starts at 150, so column 1 lands
// between 3 and 4. A drag x of 0 counts as no drag.
bool GridCore::MUEVECOLUMNA() {
    if (dragX_ == 0) return false;
    const int draggedLeft = dragX_ - hit_.grabOffset;
    int target = NCOLVISIBLES() + 1;
    for (int c = columns_.COLOCULTAS + 1; c <= NCOLVISIBLES(); ++c) {
        if (columns_.screenLeft(c) > draggedLeft) {
            target = c;
            break;
        }
    }
    return MUEVEACOLUMNA(target);
}

void GridCore::ESCONDECOLHASTA(int n) {
    columns_.ESCONDECOLHASTA(n, NCOLVISIBLES() > 0 ? columnAvailableWidth() : 0);
}

// Needed after a change to the column list or to a width: the edges used by the hit tests are
// stored, not worked out on demand.
void GridCore::RESETCOLUMNAS() {
    columns_.layOut();
    page_.fieldsChanged();
    page_.BUFFERRESET();
}

void GridCore::RELEECABECERAS() {
    columns_.RELEECABECERAS();
    view_.invalidate();
}

rt::Value GridCore::columnField(int c) const {
    return definitionSlot(columns_.columnDefinition(c), kSimbolo);
}

// ---------------------------------------------------------------------------------------------
// Fonts and measuring

const gui::CanvasFont& GridCore::ASSIGNFONT(std::string cFace, int nPoints, bool lBold,
                                            bool lItalic) {
    // Starting from a default font keeps settings of the previous one from surviving.
    font_ = gui::CanvasFont{};
    font_.face = std::move(cFace);
    // There are 72 points to the inch: 10 points at 96 dpi give 960 / 72 = 13.33, so 13 pixels.
    font_.pixelSize = gui::mulDiv(nPoints, view_.logicalDpiY(), 72);
    font_.bold = lBold;
    font_.italic = lItalic;
    return font_;
}

const gui::CanvasFont& GridCore::ASSIGNFIXEDFONT() {
    return ASSIGNFONT("Courier", 8, false, false);
}

// The sample has ten characters; SETUP passes this width to definitionWidth to turn lengths in
// characters into pixels.
int GridCore::TAM10X() const {
    return view_.textWidth(kSample);
}

int GridCore::TAMTXT(std::string_view cText) const {
    const int sample = TAM10X();
    // The text's length in sample characters, rounded down: 150 pixels against a sample of 70 give
    // 1500 / 70 = 21. The test avoids dividing by zero.
    return sample > 0 ? view_.textWidth(cText) * 10 / sample : 0;
}

void GridCore::COLORFONDO(Colour c) {
    colorFondo_ = c;
    COLORLINEAS = VTDARKCOLOR(c, 30);
}

// ---------------------------------------------------------------------------------------------
// Sizing and the horizontal markers

void GridCore::SETUPSIZE() {
    const int height = view_.controlHeight();
    // Counts whole rows only: a height of 200 with header and rows of 18 gives 182 / 18 = 10. The
    // floor of 0 covers a control shorter than its header.
    page_.ROWCOUNT = TAMFILA > 0 ? std::max(0, (height - TAMCABECERA) / TAMFILA) : 0;
    page_.FILASLEIDAS = page_.ROWCOUNT;
    SIPREPARADO = true;
    page_.REFRESH(3);
    BTBARSITUA();
}

int GridCore::ANCHURA() const {
    return ANCHODESDE(1) + 3 + (SISCROLL ? view_.scrollBarWidth() : 0);
}

int GridCore::availableWidth() const {
    return view_.controlWidth() - view_.scrollBarWidth() - 2;
}

int GridCore::columnAvailableWidth() const {
    return view_.controlWidth() - view_.scrollBarWidth() - 10;
}

void GridCore::computeMarkers() {
    const int w = ANCHODESDE(columns_.COLOCULTAS + 1);
    // A control 300 wide with a 17 pixel bar leaves 281, so remaining columns totalling 290 set
    // the right marker.
    const int a = view_.controlWidth() - 2 - (SISCROLL ? view_.scrollBarWidth() : 0);
    SIMASDERECHA = a < w;
    // DESPLAZAEXTRA can be above 0 with no column hidden, when a single wide column is scrolled
    // sideways.
    SIMASIZQUIERDA = columns_.COLOCULTAS > 0 || columns_.DESPLAZAEXTRA > 0;
}

void GridCore::BTBARCREA() {
    view_.createScrollBar(owner_ && owner_->hasGRIDCONFIGURACION());
    scrollBarMade_ = true;
}

// Makes the bar on first need. Once made, it is placed on each call, even if SISCROLL has since
// been turned off.
void GridCore::BTBARSITUA() {
    if (!scrollBarMade_) {
        if (!SISCROLL) return;
        BTBARCREA();
    }
    view_.placeControls();
}

void GridCore::BTMIRARCONF() {
    view_.takeFocus();
    if (owner_ && owner_->hasGRIDCONFIGURACION()) owner_->GRIDCONFIGURACION();
}

}  // namespace windows
