/*
 * Decides which columns the list shows, how many rows fit and where the window and its controls
 * stand, and keeps that layout through startup::GVIDEO. SETUPVIDEO has to run first: it pushes the
 * screen code, sets up the grid and measures fixedHeight_, on which the height arithmetic rests.
 * EXPOSE then sizes and places the window at the first paint, GRIDCONFIGURACION carries out the
 * changes picked in the popup, and closed() pops the screen code. Without GVIDEO nothing is
 * stored, and columns and rows come from the list's own defaults.
 */
#include "windows/list.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "data/jserver.h"
#include "data/record_arrays.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/pargen.h"
#include "startup/video.h"
#include "windows/data_dialog.h"
#include "windows/grid_columns.h"

namespace texts = common::texts;

// The list's columns, size and place, the layout memory, and the configuration popup that
// changes them.
namespace windows {

void ListCore::SETUPVIDEO(const rt::Value& cScreen, const rt::Value& aDLV, int nCols,
                          bool lNoLayout) {
    screenCode_ = cScreen.isNumeric() ? listScreenCode(static_cast<int>(cScreen.asInt()))
                                      : cScreen.asString();
    // Pushed even with lNoLayout; closed() pops it, so the two calls must stay paired.
    if (startup::GVIDEO) startup::GVIDEO->PUSHSECUENCIA(screenCode_);
    remembered_ = !lNoLayout;
    windowName_ = "K" + screenCode_;
    columns_ = aDLV;
    defaultColumns_ = nCols;

    // Widths in characters become pixels in the caller's own array.
    const int w10 = grid_.TAM10X();
    grid_.ADLVRACIONALIZA(aDLV);
    for (size_t i = 1; i <= aDLV.len(); ++i) {
        if (!aDLV[i].isArray()) continue;
        aDLV[i][kLongitud] = grid_.columns().definitionWidth(static_cast<int>(i), w10);
    }
    startup::listLook();

    rt::Value visible = rt::Value::array();
    if (!lNoLayout && startup::GVIDEO) {
        // The remembered order decides the order on screen: stored NAME, CITY with definitions 1 =
        // CITY and 2 = NAME gives columns 2, 1. A stored field that is no longer defined, or whose
        // width is under 1, is dropped.
        for (const auto& [field, width] : startup::GVIDEO->LISTACAMPOS()) {
            if (rt::val(width) < 1) continue;
            size_t def = 0;
            for (size_t i = 1; i <= aDLV.len() && !def; ++i)
                if (aDLV[i].isArray() &&
                    rt::upper(aDLV[i][kSimbolo].asString()) == rt::upper(rt::allTrim(field)))
                    def = i;
            const auto pixels = startup::storedColumnWidth(width, w10);
            if (def && pixels) visible.add(rt::Value::array({def, *pixels}));
        }
    }
    if (startup::GVIDEO) startup::GVIDEO->TRADDLV(aDLV);
    // With nothing usable remembered, the first nCols definitions are shown.
    if (visible.len() == 0) {
        for (int i = 1; i <= nCols && i <= static_cast<int>(aDLV.len()); ++i)
            visible.add(rt::Value::array({i, aDLV[static_cast<size_t>(i)][kLongitud]}));
    }
    grid_.SETUP(server_, aDLV, visible);
    grid_.SIEDITABLEAUTOMATICO();
    ALTURAREGGRID = grid_.ALTURAREG();
    ALTURACABGRID = grid_.ALTURACAB();
    // The part of the window's height outside the grid. A 40-pixel toolbar, the default frame and
    // a search row give 40 + 8 + 20 + 24 = 92.
    fixedHeight_ =
        window_.toolbarHeight() + 2 * frame.BORDEY + frame.CABECERAY + (caps_.BUSCA ? 24 : 0);
}

// The wanted rows follow the table's key count, with nMinimum as the floor: by default 2 keys give
// 3 rows and 40 give 40. PANTALLAINICIO later limits them to the screen.
void ListCore::MINLINEASRECCOUNT(int nMinimum) {
    const int64_t count = server_ ? server_->ORDERKEYCOUNT() : 0;
    wantedRows_ = static_cast<int>(std::max<int64_t>(count, nMinimum));
}

int ListCore::MAXREGPANTALLA() const {
    if (ALTURAREGGRID <= 0) return 1;
    const double rows =
        static_cast<double>(frame.MAXCLY - fixedHeight_ - ALTURACABGRID - 6) / ALTURAREGGRID;
    // With fixedHeight_ 92, a 20-pixel header, 18-pixel rows and MAXCLY 738, the quotient is 620 /
    // 18 = 34.4, which rounds to 34 and gives 33 rows.
    return static_cast<int>(std::lround(rows)) - 1;
}

int ListCore::PANTALLAALTO(int nRows) const {
    return fixedHeight_ + nRows * ALTURAREGGRID + ALTURACABGRID + 10;
}

int ListCore::PANTALLAANCHO() {
    int w = std::min(grid_.ANCHURA() + 2 * frame.BORDEX + 5, frame.MAXCLX);
    const int tools = window_.toolbarWidth() + 5;
    // A toolbar wider than the columns widens the window, unless it would reach the full screen
    // width.
    if (tools > w && tools < frame.MAXCLX) w = tools;
    return w;
}

void ListCore::PANTALLAINICIO() {
    if (!server_) return;
    if (!server_->ESTAENUNREGISTRO()) server_->GOTOP();
    const int m = MAXREGPANTALLA();
    // A count above the maximum m drops to m - 1 and one below 1 rises to 1: with m = 33, 40
    // becomes 32 while 33 stays.
    auto correct = [m](int rows) {
        if (rows > m) rows = m - 1;
        if (rows <= 0) rows = 1;
        return rows;
    };
    wantedRows_ = correct(wantedRows_);
    int rows = wantedRows_;
    // The remembered count goes into rows alone; wantedRows_ keeps the list's own count, which
    // PANTALLACOLDEFECTO returns to.
    if (remembered_ && startup::GVIDEO) rows = correct(startup::GVIDEO->NUMREGS(wantedRows_));
    const int w = PANTALLAANCHO(), h = PANTALLAALTO(rows);
    startup::WindowPosition p;
    if (remembered_) {
        p = startup::placement::placeWindow(
            startup::GVIDEO ? startup::GVIDEO->storedOrigin() : std::nullopt, w, h, frame.MAXCLX,
            frame.MAXCLY);
    } else {
        // A window without an owner centres on the screen.
        const startup::WindowPosition screen{0, 0, frame.MAXCLX, frame.MAXCLY};
        p = startup::placement::centreOverOwner(window_.ownerPosition().value_or(screen), w, h,
                                                frame.MAXCLX, frame.MAXCLY);
    }
    window_.moveWindow(p);
    PANTALLAPONCONTROLES();
}

void ListCore::PANTALLAPONCONTROLES() {
    const startup::WindowPosition p = window_.currentPosition();
    const int gridW = p.width - 2 * frame.BORDEX - 3;
    const int gridH = p.height - fixedHeight_ - 2;
    // The client area under the toolbar, measured upward from its bottom.
    const int clientBottom = p.height - 2 * frame.BORDEY - frame.CABECERAY;
    const bool top = startup::listLook().SIBUSCAARRIBA;
    places_ = {};
    // Take a window 302 high, fixedHeight_ 92 and the default frame: clientBottom is 274 and gridH
    // 208. With the search row below, the grid spans 42 to 250 and the row 252 to 272; with it on
    // top, the grid spans 66 to 274 and the row 44 to 64.
    int gridBottom = clientBottom - (caps_.BUSCA && !top ? 24 : 2);
    if (top) gridBottom = clientBottom;
    places_.grid = {0, gridBottom - gridH, gridW, gridBottom};
    if (caps_.BUSCA) {
        const int rowBottom = top ? places_.grid.top - 2 : clientBottom - 2;
        places_.searchEdit = {29, rowBottom - 20, 29 + p.width - 39, rowBottom};
        places_.searchButton = {2, rowBottom - 20, 28, rowBottom};
    }
    window_.placeControls();
    grid_.SETUPSIZE();
}

// Fits the width to the columns and keeps the height. Column changes must be made before the call,
// since PANTALLAANCHO measures the grid as it is.
bool ListCore::PANTALLAREHACERANCHO() {
    startup::WindowPosition p = window_.currentPosition();
    p.width = PANTALLAANCHO();
    window_.moveWindow(p);
    PANTALLAPONCONTROLES();
    return true;
}

void ListCore::PANTALLACAMBIOALTO() {
    gui::ValueRequest request;
    request.caption = texts::VREGISTROS("CONF_E_ALTURA");
    request.prompt = texts::VREGISTROS("CONF_E_REGISTROS") + " :";
    request.type = 'N';
    request.length = 4;
    request.decimals = 0;
    request.initial = std::to_string(grid_.page().ROWCOUNT);
    const auto answer = gui::dialogs().askValue(window_.ownerWidget(), request);
    if (!answer) return;
    int n = static_cast<int>(rt::val(*answer));
    if (n < 1) return;
    // The row count is cut to what fits the screen; wantedRows_ is not touched, so the default
    // height survives.
    n = std::min(n, MAXREGPANTALLA());
    startup::WindowPosition p = window_.currentPosition();
    p.height = PANTALLAALTO(n);
    window_.moveWindow(p);
    PANTALLAPONCONTROLES();
}

void ListCore::PANTALLACOLDEFECTO() {
    startup::WindowPosition p = window_.currentPosition();
    p.height = PANTALLAALTO(wantedRows_);
    window_.moveWindow(p);
    rt::Value cols = rt::Value::array();
    for (int i = 1; i <= defaultColumns_ && i <= static_cast<int>(columns_.len()); ++i)
        cols.add(rt::Value::array({i, columns_[static_cast<size_t>(i)][kLongitud]}));
    // The columns go in before the width is measured. PANTALLAREHACERANCHO reads the position
    // again and so keeps the height just set.
    grid_.PONERCOLUMNAS(cols);
    PANTALLAREHACERANCHO();
}

void ListCore::EXPOSE() {
    if (!firstShow_) return;
    // Cleared before the work, so a paint caused by it does not start it again.
    firstShow_ = false;
    PANTALLAINICIO();
    window_.focusGrid();
    LAPRIMERAVEZ();
    if (FOCOINICIALBUSQUEDA) window_.focusWindow();
}

// The order of the entries fixes the item numbers that GRIDCONFIGURACION decodes, so both must
// change together. A definition that is not an array still gets an entry, with an empty caption,
// to keep the numbers in step.
rt::Value ListCore::configurationMenu() {
    const bool automatic = startup::listLook().SIGRABARAUTOMATICO;
    rt::Value menu = rt::Value::array();
    menu.add(texts::VREGISTROS("CONF_DEFECTO"));
    menu.add("%" + texts::VREGISTROS("CONF_REGISTROS"));
    menu.add("%" + texts::VREGISTROS("CONF_ROTULOS"));
    if (!automatic) menu.add("%" + texts::VREGISTROS("CONF_GUARDAR"));
    rt::Value columns = rt::Value::array({"%" + texts::VREGISTROS("CONF_COLUMNAS")});
    const rt::Value visible = grid_.ACOLUMNASN();
    for (size_t i = 1; i <= columns_.len(); ++i) {
        bool shown = false;
        for (size_t k = 1; k <= visible.len(); ++k)
            shown = shown || visible[k].asInt() == static_cast<int64_t>(i);
        const std::string caption =
            columns_[i].isArray() ? definitionSlot(columns_[i], kRotulo).asString() : "";
        columns.add((shown ? "=" : "") + caption);
    }
    menu.add(columns);
    return menu;
}

void ListCore::storeLayout() {
    if (!startup::GVIDEO) return;
    std::vector<startup::ColumnWidth> widths;
    const rt::Value cols = grid_.ACOLUMNAS();  // {field, width} of each visible column
    for (size_t i = 1; i <= cols.len(); ++i)
        widths.push_back({cols[i][1].asString(), static_cast<int>(cols[i][2].asInt())});
    startup::GVIDEO->AGREGAGRID(window_.currentPosition(), widths, grid_.page().ROWCOUNT,
                                grid_.TAM10X());
}

void ListCore::GRIDCONFIGURACION(int nItem) {
    if (grid_.NCOLVISIBLES() == 0) return;
    const bool automatic = startup::listLook().SIGRABARAUTOMATICO;
    switch (nItem) {
        case 0:
            window_.LANZAMENU(configurationMenu(), kFirstConfigurationItem);
            return;
        case 1:
            PANTALLACOLDEFECTO();
            storeLayout();
            return;
        case 2:
            PANTALLACAMBIOALTO();
            grid_.REFRESH(2);
            return;
        case 3:
            if (startup::GVIDEO && startup::GVIDEO->TRADEDITA(window_.ownerWidget(), columns_))
                grid_.RELEECABECERAS();
            return;
        default:
            break;
    }
    if (nItem == 4 && !automatic) {
        storeLayout();
        return;
    }
    // Automatic saving removes the save entry and moves the columns up by one: item 6 is column 2
    // with that entry and column 3 without it.
    const int def = nItem - 3 - (automatic ? 0 : 1);
    if (def < 1 || def > static_cast<int>(columns_.len())) return;
    const rt::Value visible = grid_.ACOLUMNASN();
    bool shown = false;
    for (size_t k = 1; k <= visible.len(); ++k)
        shown = shown || visible[k].asInt() == def;
    if (!shown) {
        grid_.NUEVACOLUMNA(def);
    } else if (visible.len() == 1) {
        // The last visible column stays, because with none the test at the top would also shut off
        // the popup that brings columns back.
        window_.showError(texts::VREGISTROS("CONF_ERROR"));
    } else {
        grid_.BORRACOLUMNA(def);
    }
}

void ListCore::closed() {
    // Must come before the pop: storeLayout passes no screen code and so relies on the one
    // SETUPVIDEO pushed.
    if (startup::listLook().SIGRABARAUTOMATICO) storeLayout();
    if (startup::GVIDEO) startup::GVIDEO->POPSECUENCIA();
}

}  // namespace windows
