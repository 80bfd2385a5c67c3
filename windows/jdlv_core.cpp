/*
 * Drives a list window: a toolbar, an optional search row and a grid over a table server.
 * SETUPVIDEO settles the columns and measures, SETUP or SETUPALT the tool rows and the window, and
 * EXPOSE sizes and places everything at the first show. Tool commands and double clicks go through
 * COMANDO, which refuses work while busy_ or closing_ is set, runs hooks such as EDITA and BORRA,
 * and then puts the server back on a record. TERMINAR leaves a chosen record in GR_DATOS; CLOSE
 * and closed wind the list down.
 */
#include "windows/jdlv_core.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/shell.h"
#include "data/jserver.h"
#include "data/record_arrays.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/pargen.h"
#include "startup/video.h"
#include "windows/grid_columns.h"
#include "windows/jddw_core.h"

namespace windows {

namespace {

// Slots count from 1. A row that is no array, or is too short for slot k, reads as nil instead of
// being indexed past its end.
rt::Value toolValue(const rt::Value& row, size_t k) {
    return row.isArray() && k <= row.len() ? row[k] : rt::Value();
}

// Marks the busy flag for the length of a command; an error leaves it clear.
class BusyScope {
  public:
    // The count at entry lets the destructor tell an exception thrown during the command from one
    // already in flight when the scope began.
    explicit BusyScope(bool& busy) : busy_(busy), count_(std::uncaught_exceptions()) {
        busy_ = true;
    }
    ~BusyScope() {
        // A normal exit leaves the flag alone: each path through COMANDO clears it itself, some of
        // them before a menu or a hook runs.
        if (std::uncaught_exceptions() > count_) busy_ = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& busy_;
    int count_;
};

// Disables the window while a hook runs and enables it again whatever happens.
template <typename Enable>
class DisabledScope {
  public:
    explicit DisabledScope(Enable enable) : enable_(enable) { enable_(false); }
    ~DisabledScope() { enable_(true); }
    // A copy's destructor would enable the window while the hook is still running.
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

  private:
    Enable enable_;
};

}  // namespace

// Makes this object the grid's owner, so the GRID... handlers below answer its events. Without
// GVIDEO the frame keeps its default measures.
ListCore::ListCore(GridCore& grid, data::TableProtocol* oServer, ListCapabilities capabilities)
    : grid_(grid), server_(oServer), caps_(capabilities) {
    grid_.setOwner(this);
    grid_.NOMBREGRID = rt::Symbol{"DLV"};
    if (startup::GVIDEO) {
        const auto& v = *startup::GVIDEO;
        frame = {v.BORDEX, v.BORDEY, v.CABECERAY, v.MAXCLX, v.MAXCLY};
    }
}

// Only a server that is a table can count as read-only here; with no server, or another kind of
// server, the answer is false.
bool ListCore::readOnly() const {
    return server_ && server_->isTable() && server_->SOLOLECTURA();
}

// Resets feminineNew before the common set-up. A caller that wants the \"NUEVA\" caption has to
// set the flag and call SETUPA directly.
void ListCore::SETUP(bool lEdit, bool lFinal, const rt::Value& aSubmenu, bool lPrint,
                     const std::string& cHelpTopic, const rt::Value& aTools,
                     const std::optional<std::string>& cAccelerator,
                     std::optional<bool> lStandard) {
    feminineNew = false;
    SETUPA(lEdit, lFinal, aSubmenu, lPrint, cHelpTopic, aTools, cAccelerator, lStandard);
}

// Records the options, builds toolRows_ from the standard buttons, the caller's tools and the
// optional extras, in that order, and then builds the window. With lFinal the list ends with a
// single TERMINAR button; otherwise it offers ELEGIR and CANCELAR.
void ListCore::SETUPA(bool lEdit, bool lFinal, const rt::Value& aSubmenu, bool lPrint,
                      const std::string& cHelpTopic, const rt::Value& aTools,
                      const std::optional<std::string>& cAccelerator,
                      std::optional<bool> lStandard) {
    SIAPPFINAL = lFinal;
    SIEDITAR = lEdit;
    // Printing needs both the caller's wish and the capability, since the command ends in the
    // IMPRIME hook.
    SIIMPRIMIR = lPrint && caps_.IMPRIME;
    closing_ = false;
    // An empty topic keeps the one set earlier.
    if (!cHelpTopic.empty()) helpTopic_ = cHelpTopic;
    busy_ = true;  // until SHOW
    GR_LIMPIA();
    accelerators_ = cAccelerator.value_or("LanzaUnaAyuda");
    noSubmenu_ = aSubmenu.isNil();
    if (!noSubmenu_) submenu_ = aSubmenu;
    // Unless told otherwise, the standard buttons appear only when the caller brings no tools of
    // its own. SETUPALT always passes an array, even an empty one, so its lists go without them.
    const bool standard = lStandard.value_or(aTools.isNil());
    const startup::DLVCONFDEFECTO& look = startup::listLook();

    toolRows_.clear();
    // One key serves both texts: \"ELEGIR\" gives the caption and \"ELEGIR_TIP\" the tip.
    auto row = [this](int picture, int command, const char* key, bool separator) {
        toolRows_.push_back(
            {picture, command, listText(key), listText(std::string(key) + "_TIP"), separator});
    };
    if (standard) {
        if (lFinal) {
            row(52, CMD_TERMINAR, "TERMINAR", true);
        } else {
            row(9, CMD_ELEGIR, "ELEGIR", false);
            row(10, CMD_CANCELAR, "CANCELAR", true);
        }
        const bool canNew = lEdit && !readOnly() && look.SINUEVO;
        const bool canDelete = lEdit && !readOnly() && look.SIBORRAR;
        // Pushed without the helper because the caption key varies with feminineNew while the tip
        // key stays \"NUEVO_TIP\".
        if (canNew) {
            toolRows_.push_back({6, CMD_NUEVO, listText(feminineNew ? "NUEVA" : "NUEVO"),
                                 listText("NUEVO_TIP"), false});
        }
        // The edit button carries the separator only when no delete button follows to close the
        // group. A read-only table still gets this button, though not the new and delete ones.
        if (lEdit && look.SIEDITAR) row(7, CMD_EDITAR, "EDITAR", !canDelete);
        if (canDelete) row(8, CMD_BORRAR, "BORRAR", true);
        if (SIIMPRIMIR && look.SIIMPRIMIR) row(12, CMD_IMPRIMIR, "IMPRIMIR", true);
        row(2, CMD_INICIO, "INICIO", false);
        row(5, CMD_FINAL, "FINAL", true);
    }
    // The caller's rows run {command, picture, caption, tip, separator}, while a tool row starts
    // with the picture, so the first two slots change places.
    if (aTools.isArray()) {
        for (size_t i = 1; i <= aTools.len(); ++i) {
            const rt::Value& t = aTools[i];
            toolRows_.push_back({static_cast<int>(toolValue(t, 2).asInt()),
                                 static_cast<int>(toolValue(t, 1).asInt()),
                                 toolValue(t, 3).asString(), toolValue(t, 4).asString(),
                                 toolValue(t, 5).asLogical()});
        }
    }
    if (caps_.CONFFILTRO) row(107, CMD_FILTRAR, "FILTRAR", true);
    if (look.SIICOCONFIGURACION) row(75, CMD_CONFIGURAR, "CONFIGURAR", true);
    if (!noSubmenu_ && look.SIOTROS) row(58, CMD_OTROS, "OTROS", true);

    position_.width = 800;  // the real size comes at the first show
    // Comes after toolRows_ is complete, so the window is built with its full set of buttons.
    buildWindow();
    // The setting is in seconds and the timer in milliseconds: 5 gives 5000. Zero or less starts
    // no timer.
    if (startup::GREFRESCORED > 0) {
        timerMs_ = startup::GREFRESCORED * 1000;
        startTimer(timerMs_);
    }
}

// Builds a list without edit or print, for which the caller's tools, preceded by accept and cancel
// in a chooser, are the main buttons. The standard choice is left open, and SETUPA turns it off
// because rows is an array.
void ListCore::SETUPALT(const std::string& cHelpTopic, bool lChooser, const rt::Value& aTools,
                        const std::optional<std::string>& cAccelerator, const rt::Value& aSubmenu) {
    rt::Value rows = rt::Value::array();
    std::optional<std::string> accelerator = cAccelerator;
    if (lChooser) {
        // Untranslated, the first with a leading blank, as every chooser has always shown them.
        rows.add(rt::Value::array({CMD_ELEGIR, 9, " Aceptar", "", true}));
        rows.add(rt::Value::array({CMD_CANCELAR, 10, "Cancelar", "", true}));
        if (!accelerator) accelerator = "MenuJDDW";
    }
    // Cloned, so the rows handed on are separate from the caller's array.
    if (aTools.isArray())
        for (size_t i = 1; i <= aTools.len(); ++i)
            rows.add(aTools[i].clone());
    // Goes to SETUPA, not SETUP, so feminineNew is left as it was; with lEdit false there is no
    // new button for it to name.
    SETUPA(false, false, aSubmenu, false, cHelpTopic, rows, accelerator, std::nullopt);
}

// Prepares the columns: turns their widths into pixels, picks the visible ones from the stored
// layout or from the first nCols definitions, hands them to the grid, and takes the heights the
// window measures depend on.
void ListCore::SETUPVIDEO(const rt::Value& cScreen, const rt::Value& aDLV, int nCols,
                          bool lNoLayout) {
    screenCode_ = cScreen.isNumeric() ? listScreenCode(static_cast<int>(cScreen.asInt()))
                                      : cScreen.asString();
    // Balanced by the POPSECUENCIA in closed; layout reads and writes in between happen while this
    // code is pushed.
    if (startup::GVIDEO) startup::GVIDEO->PUSHSECUENCIA(screenCode_);
    remembered_ = !lNoLayout;
    windowName_ = "K" + screenCode_;
    // Refers to the same array whose widths are changed below, so PANTALLACOLDEFECTO later finds
    // pixels in kLongitud, not characters.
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
        for (const auto& [field, width] : startup::GVIDEO->LISTACAMPOS()) {
            // A stored width below 1 drops the column from the visible set.
            if (rt::val(width) < 1) continue;
            size_t def = 0;
            // The first definition with the same symbol wins, ignoring case and blanks around the
            // stored name. A stored field that no longer has a definition is passed over.
            for (size_t i = 1; i <= aDLV.len() && !def; ++i)
                if (aDLV[i].isArray() &&
                    rt::upper(aDLV[i][kSimbolo].asString()) == rt::upper(rt::allTrim(field)))
                    def = i;
            const auto pixels = startup::storedColumnWidth(width, w10);
            if (def && pixels) visible.add(rt::Value::array({def, *pixels}));
        }
    }
    if (startup::GVIDEO) startup::GVIDEO->TRADDLV(aDLV);
    // Also reached when a layout was stored but none of its columns could be used, so the grid
    // does not start without columns as long as nCols and aDLV offer some.
    if (visible.len() == 0) {
        for (int i = 1; i <= nCols && i <= static_cast<int>(aDLV.len()); ++i)
            visible.add(rt::Value::array({i, aDLV[static_cast<size_t>(i)][kLongitud]}));
    }
    grid_.SETUP(server_, aDLV, visible);
    grid_.SIEDITABLEAUTOMATICO();
    ALTURAREGGRID = grid_.ALTURAREG();
    ALTURACABGRID = grid_.ALTURACAB();
    // Everything in the window's height except the grid: toolbar, both borders, caption and, with
    // a search, its 24 pixel row. With a toolbar of 40, BORDEY 4 and CABECERAY 19 that is 40 + 8 +
    // 19 + 24 = 91.
    fixedHeight_ = toolbarHeight() + 2 * frame.BORDEY + frame.CABECERAY + (caps_.BUSCA ? 24 : 0);
}

// Asks for one row per record but at least nMinimum: 3 records and a minimum of 10 give 10.
// PANTALLAINICIO later cuts the number to what the screen holds.
void ListCore::MINLINEASRECCOUNT(int nMinimum) {
    const int64_t count = server_ ? server_->ORDERKEYCOUNT() : 0;
    wantedRows_ = static_cast<int>(std::max<int64_t>(count, nMinimum));
}

// Rows that fit on the screen, rounded and then less one. With MAXCLY 740, fixedHeight_ 91, header
// 20 and rows of 18: 623 / 18 is 34.6, rounded 35, so 34. Before the row height is known the
// answer is 1, which avoids a division by zero.
int ListCore::MAXREGPANTALLA() const {
    if (ALTURAREGGRID <= 0) return 1;
    const double rows =
        static_cast<double>(frame.MAXCLY - fixedHeight_ - ALTURACABGRID - 6) / ALTURAREGGRID;
    return static_cast<int>(std::lround(rows)) - 1;
}

// Window height for nRows. Continuing the example above, 34 rows need 91 + 612 + 20 + 10 = 733,
// within the 740 of the screen.
int ListCore::PANTALLAALTO(int nRows) const {
    return fixedHeight_ + nRows * ALTURAREGGRID + ALTURACABGRID + 10;
}

// Wide enough for the columns, up to the screen width. The toolbar widens the window only if it
// fits the screen: columns of 300 with BORDEX 4 give 313, and a toolbar of 400 raises that to 405.
int ListCore::PANTALLAANCHO() {
    int w = std::min(grid_.ANCHURA() + 2 * frame.BORDEX + 5, frame.MAXCLX);
    const int tools = toolbarWidth() + 5;
    if (tools > w && tools < frame.MAXCLX) w = tools;
    return w;
}

// Sizes and places the window for its first show. A remembered list uses its stored row count and
// origin, any other is centred over its owner. Without a server nothing is placed.
void ListCore::PANTALLAINICIO() {
    if (!server_) return;
    if (!server_->ESTAENUNREGISTRO()) server_->GOTOP();
    const int m = MAXREGPANTALLA();
    // With m at 34, a wish for 50 rows becomes 33, 34 stays, and 0 becomes 1.
    auto correct = [m](int rows) {
        if (rows > m) rows = m - 1;
        if (rows <= 0) rows = 1;
        return rows;
    };
    // The corrected number is kept, because PANTALLACOLDEFECTO goes back to wantedRows_ without
    // checking it again.
    wantedRows_ = correct(wantedRows_);
    int rows = wantedRows_;
    if (remembered_ && startup::GVIDEO) rows = correct(startup::GVIDEO->NUMREGS(wantedRows_));
    const int w = PANTALLAANCHO(), h = PANTALLAALTO(rows);
    startup::WindowPosition p;
    if (remembered_) {
        p = startup::placement::placeWindow(
            startup::GVIDEO ? startup::GVIDEO->storedOrigin() : std::nullopt, w, h, frame.MAXCLX,
            frame.MAXCLY);
    } else {
        p = startup::placement::centreOverOwner(ownerPosition(), w, h, frame.MAXCLX, frame.MAXCLY);
    }
    moveWindow(p);
    PANTALLAPONCONTROLES();
}

// Works out the rectangles from the current window size and lays the controls out. It has to run
// after each moveWindow that changes the size, as the callers here do.
void ListCore::PANTALLAPONCONTROLES() {
    const startup::WindowPosition p = currentPosition();
    const int gridW = p.width - 2 * frame.BORDEX - 3;
    const int gridH = p.height - fixedHeight_ - 2;
    // The client area under the toolbar, measured upward from its bottom.
    const int clientBottom = p.height - 2 * frame.BORDEY - frame.CABECERAY;
    const bool top = startup::listLook().SIBUSCAARRIBA;
    places_ = {};
    // Height 733 with the measures above gives gridH 640 and clientBottom 706. A search row below
    // puts the grid at 42 to 682 and the row at 684 to 704; a search row above puts the grid at 66
    // to 706 and the row at 44 to 64.
    int gridBottom = clientBottom - (caps_.BUSCA && !top ? 24 : 2);
    if (top) gridBottom = clientBottom;
    places_.grid = {0, gridBottom - gridH, gridW, gridBottom};
    if (caps_.BUSCA) {
        const int rowBottom = top ? places_.grid.top - 2 : clientBottom - 2;
        places_.searchEdit = {29, rowBottom - 20, 29 + p.width - 39, rowBottom};
        places_.searchButton = {2, rowBottom - 20, 28, rowBottom};
    }
    placeControls();
    grid_.SETUPSIZE();
}

// Refits the width to the present columns and toolbar, keeping the origin and height.
bool ListCore::PANTALLAREHACERANCHO() {
    startup::WindowPosition p = currentPosition();
    p.width = PANTALLAANCHO();
    moveWindow(p);
    PANTALLAPONCONTROLES();
    return true;
}

// Asks for a number of rows and resizes to it. Cancelling, or an answer below 1, changes nothing;
// a larger number than the screen holds is cut to MAXREGPANTALLA.
void ListCore::PANTALLACAMBIOALTO() {
    gui::ValueRequest request;
    request.caption = listText("CONF_E_ALTURA");
    request.prompt = listText("CONF_E_REGISTROS") + " :";
    request.type = 'N';
    request.length = 4;
    request.decimals = 0;
    request.initial = std::to_string(grid_.ROWCOUNT);
    const auto answer = gui::dialogs().askValue(ownerWidget(), request);
    if (!answer) return;
    int n = static_cast<int>(rt::val(*answer));
    if (n < 1) return;
    n = std::min(n, MAXREGPANTALLA());
    startup::WindowPosition p = currentPosition();
    p.height = PANTALLAALTO(n);
    moveWindow(p);
    PANTALLAPONCONTROLES();
}

// Goes back to wantedRows_ and the first defaultColumns_ definitions. The width comes last, since
// PANTALLAANCHO measures the columns the grid has by then.
void ListCore::PANTALLACOLDEFECTO() {
    startup::WindowPosition p = currentPosition();
    p.height = PANTALLAALTO(wantedRows_);
    moveWindow(p);
    rt::Value cols = rt::Value::array();
    for (int i = 1; i <= defaultColumns_ && i <= static_cast<int>(columns_.len()); ++i)
        cols.add(rt::Value::array({i, columns_[static_cast<size_t>(i)][kLongitud]}));
    grid_.PONERCOLUMNAS(cols);
    PANTALLAREHACERANCHO();
}

// Does its work once; later calls return at the flag. The flag drops before the work, so an expose
// caused by the move itself does not start it again.
void ListCore::EXPOSE() {
    if (!firstShow_) return;
    firstShow_ = false;
    PANTALLAINICIO();
    focusGrid();
    LAPRIMERAVEZ();
    if (FOCOINICIALBUSQUEDA) focusWindow();
}

// ---------------------------------------------------------------------------------------------
// Commands

void ListCore::goLastIfOff() {
    if (server_ && !server_->ESTAENUNREGISTRO()) server_->GOBOTTOM();
}

// The usual end of a command: leaves the server on a record, clears the result and lets the next
// command in.
void ListCore::commonEnding() {
    goLastIfOff();
    GR_LIMPIA();
    busy_ = false;
}

// Returns nil for a command refused because another is running or the list is closing, and true
// for one that was taken. An open cell editor is ended first, before the command can move the
// server off the edited record.
rt::Value ListCore::COMANDO(int nCommand) {
    if (busy_ || closing_) return rt::Value();
    BusyScope busy(busy_);
    if (grid_.editorOpen()) grid_.STOPEDIT(true);
    auto enable = [this](bool on) { enableWindow(on); };
    switch (nCommand) {
        case CMD_INICIO:
        case CMD_FINAL:
            if (server_) nCommand == CMD_INICIO ? server_->GOTOP() : server_->GOBOTTOM();
            grid_.REFRESH(3);
            busy_ = false;
            return true;
        case CMD_NUEVO: {
            rt::Value answer;
            {
                // The inner block enables the window again before focusGrid runs; a disabled
                // window cannot take the keyboard focus.
                DisabledScope scope(enable);
                answer = EDITA(0);
            }
            // EDITA(0) asks for a new record. A positive number is the record to stand on; a
            // logical answer skips the refresh and the focus.
            if (answer.isNumeric() && answer.asInt() > 0 && server_) server_->GOTO(answer.asInt());
            if (!answer.isLogical()) {
                grid_.REFRESH(2);
                focusGrid();
            }
            break;
        }
        case CMD_EDITAR:
            _EDITAR();
            focusGrid();
            break;
        case CMD_BORRAR:
            if (server_ && server_->ESTAENUNREGISTRO()) {
                const int64_t r = server_->RECNO();
                const int order = server_->INDEXORD();
                // Finds the neighbour before the deletion, while r still has its place in the
                // order. Of records 5, 6, 7, deleting 6 gives n = 7; deleting 7 runs off the end,
                // so n = 6.
                server_->SKIP(1);
                if (server_->EOF_()) {
                    server_->GOTO(r);
                    server_->SKIP(-1);
                }
                const int64_t n = server_->RECNO();
                server_->GOTO(r);
                rt::Value answer;
                {
                    DisabledScope scope(enable);
                    answer = BORRA();
                }
                // True goes to the neighbour, false back to the same record, and a number names
                // the record itself.
                if (answer.isLogical())
                    server_->GOTO(answer.asLogical() ? n : r);
                else
                    server_->GOTO(answer.asInt());
                // The record reached may itself be marked as deleted; step on, or fall back to the
                // last one.
                if (server_->DELETED()) {
                    server_->SKIP(1);
                    if (server_->EOF_()) server_->GOBOTTOM();
                }
                server_->SETORDER(order);
            }
            focusGrid();
            grid_.REFRESH(2);
            break;
        case CMD_IMPRIMIR: {
            // The hook may move the server or change its order, so both are noted here and put
            // back afterwards.
            const int64_t r = server_ ? server_->RECNO() : 0;
            const int order = server_ ? server_->INDEXORD() : 0;
            {
                DisabledScope scope(enable);
                IMPRIME();
            }
            GR_LIMPIA();
            if (server_) {
                if (r > 0) server_->GOTO(r);
                server_->SETORDER(order);
            }
            focusGrid();
            break;
        }
        case CMD_TERMINAR:
        case CMD_CANCELAR:
            TERMINAR(false);
            busy_ = false;
            return true;
        case CMD_ELEGIR:
            TERMINAR(true);
            busy_ = false;
            return true;
        case CMD_OTROS:
            // Cleared before the menu opens, or the option chosen from it would be refused when it
            // comes back as a command.
            busy_ = false;
            LANZAMENU(submenu_, kFirstFurtherOption);
            return true;
        case CMD_CONFIGURAR: {
            busy_ = false;
            DisabledScope scope(enable);
            GRIDCONFIGURACION(0);
            return true;
        }
        case CMD_FILTRAR:
            // The filter button is there because the subclass can filter: it runs its filter.
            if (caps_.CONFFILTRO) CONFFILTRO();
            break;
        case CMD_AYUDA:
            if (helpTopic_.empty())
                SINAYUDA(ownerWidget());
            else
                LANZAAYUDA(helpTopic_, ownerWidget());
            break;
        case CMD_CALCULADORA:
            LANZACALCULADORA(ownerWidget(), nullptr);
            break;
        case CMD_AVISOS:
            MIRARAVISOS(ownerWidget(), true);
            break;
        case CMD_CONSULTARED:
            CONSULTARED();
            break;
        case CMD_AYUDAFECHA:
            break;  // the date help belongs to the date-range dialog alone
        default:
            // Configuration items arrive offset by 4950, so 4952 is item 2; commands above 5000
            // are the further options, so 5003 calls OTROS(3).
            if (nCommand >= kFirstConfigurationItem && nCommand <= kLastConfigurationItem) {
                DisabledScope scope(enable);
                GRIDCONFIGURACION(nCommand - 4950);
            } else if (nCommand > 5000) {
                busy_ = false;
                rt::Value answer;
                {
                    DisabledScope scope(enable);
                    answer = OTROS(nCommand - 5000);
                }
                // The text \"TERMINAR\" as an answer closes the whole list. It skips commonEnding,
                // so a result the hook left behind is not cleared there.
                if (answer.isString() && answer.asString() == "TERMINAR") {
                    closing_ = true;
                    ENDWINDOW();
                    return true;
                }
                focusGrid();
            }
            break;
    }
    commonEnding();
    return true;
}

// Ends the list with or without a choice. Choosing with no current record only moves to the last
// one and leaves the window open.
void ListCore::TERMINAR(bool lChoose) {
    if (lChoose) {
        if (!server_ || !server_->ESTAENUNREGISTRO()) {
            goLastIfOff();
            return;
        }
        GR_DATOS = data::ADBF2ARRAY(*server_);
    } else {
        GR_LIMPIA();
    }
    // Both flags are set before ENDWINDOW: CLOSE refuses while busy_ is true, and it would clear
    // GR_DATOS if closing_ were still false.
    closing_ = true;
    busy_ = false;
    ENDWINDOW();
}

// Edits the current record through EDITA. The commit at the end runs even when there was nothing
// to edit.
void ListCore::_EDITAR() {
    if (SIEDITAR && server_ && server_->ESTAENUNREGISTRO()) {
        const std::function<void()> restorePosition = server_->keepPosition();
        rt::Value answer;
        {
            auto enable = [this](bool on) { enableWindow(on); };
            DisabledScope scope(enable);
            answer = EDITA(server_->RECNO());
        }
        // The old position comes back first, so an answer that names no record leaves the list
        // where it was; a positive number then overrides it.
        if (restorePosition) restorePosition();
        if (answer.isNumeric() && answer.asInt() > 0) {
            server_->GOTO(answer.asInt());
            grid_.REFRESH(2);
        } else {
            grid_.REFRESH(1);
        }
        GR_LIMPIA();
    }
    data::JSERVER::commitAll();
}

// Handles the keys of the search box, by Windows key code: 34 and 33 page down and up, 40 and 38
// are the arrows, 13 is Enter and 27 Escape. With no text the arrows move through the records;
// with text, Enter and Down search and Up returns to the grid.
void ListCore::PBBUSCAR(int nKey, bool ctrlDown) {
    if (!server_) return;
    if (nKey == 34 || nKey == 33) {
        // At least one, so a page key still moves when the grid reports no rows.
        const int rows = std::max(grid_.ROWCOUNT, 1);
        server_->SKIP(nKey == 34 ? rows : -rows);
        if (nKey == 34 && server_->EOF_()) server_->GOBOTTOM();
        if (nKey == 33 && server_->BOF()) server_->GOTOP();
        grid_.REFRESH(3);
        return;
    }
    if (nKey == 27) {
        TERMINAR(false);
        return;
    }
    if (nKey == 13 && ctrlDown) {
        GRIDDOBLECLICK(grid_.NOMBREGRID);
        return;
    }
    const std::string text = rt::allTrim(searchText());
    if (text.empty()) {
        if (nKey == 40) {
            server_->SKIP(1);
            if (server_->EOF_()) server_->GOBOTTOM();
            grid_.REFRESH(3);
        } else if (nKey == 38) {
            server_->SKIP(-1);
            if (server_->BOF()) server_->GOTOP();
            grid_.REFRESH(3);
        } else if (nKey == 13 && !grid_.SICOLEDITABLE()) {
            GRIDDOBLECLICK(grid_.NOMBREGRID);
        }
        return;
    }
    if (nKey == 13 || nKey == 40) {
        if (BUSCA(text)) grid_.REFRESH(3);
        focusSearch(static_cast<int>(searchText().size()));
    } else if (nKey == 38) {
        focusGrid();
    }
}

// ---------------------------------------------------------------------------------------------
// Grid events

bool ListCore::GRIDTECLAPULSADA(const rt::Symbol& grid, int nKey, const std::optional<TypedCell>&) {
    if (nKey == 13) {
        GRIDDOBLECLICK(grid);
    } else if (nKey > 31 && caps_.BUSCA) {
        const std::string letter = rt::upper(std::string(1, static_cast<char>(nKey)));
        setSearchText(letter);
        BUSCAAZ(letter[0]);
        focusSearch(1);
    }
    return true;
}

// Enter in an editable grid moves to the next cell, unless RETURNELIGESNE is set and the current
// column is not editable; then it acts as a double click. Escape ends the list unless GRIDESCAPE
// returns true.
bool ListCore::GRIDTECLACONTROL(const rt::Symbol& grid, int nKey) {
    if (nKey == 13) {
        if (!grid_.SIEDITABLE || (RETURNELIGESNE && !grid_.SICOLEDITABLE()))
            GRIDDOBLECLICK(grid);
        else
            grid_.VETESIGUIENTE();
    } else if (nKey == 27) {
        if (!GRIDESCAPE()) TERMINAR(false);
    }
    return true;
}

// In a final list the double click edits, if editing is allowed; in the others it chooses.
bool ListCore::GRIDDOBLECLICK(const rt::Symbol&) {
    if (SIAPPFINAL) {
        if (SIEDITAR && startup::listLook().SIEDITAR) COMANDO(CMD_EDITAR);
    } else {
        COMANDO(CMD_ELEGIR);
    }
    return true;
}

// The edit runs only when BOTONDERECHO reports that it did not deal with the click.
bool ListCore::GRIDBOTONDERECHO(const rt::Symbol&) {
    if (!BOTONDERECHO() && SIEDITAR && startup::listLook().SIEDITAR) COMANDO(CMD_EDITAR);
    return true;
}

void ListCore::GRIDPONVALOR(const rt::Symbol&, int64_t nRecord, const rt::Value& symField,
                            const rt::Value& xValue) {
    // A look-up cell ends with nil after the look-up stored its own result: nil is no value.
    if (!server_ || xValue.isNil()) return;
    // Moves the server to the edited row's record and leaves it there. A field the server does not
    // know has position 0 and is not written.
    server_->GOTO(nRecord);
    if (const int pos = server_->FIELDPOS(symField.asString())) server_->FIELDPUT(pos, xValue);
}

// The order of the entries is a contract with GRIDCONFIGURACION, which knows them by number:
// defaults 1, rows 2, captions 3, then save 4 unless saving is automatic, then the columns.
// Columns now visible are marked with \"=\".
rt::Value ListCore::configurationMenu() {
    const bool automatic = startup::listLook().SIGRABARAUTOMATICO;
    rt::Value menu = rt::Value::array();
    menu.add(listText("CONF_DEFECTO"));
    menu.add("%" + listText("CONF_REGISTROS"));
    menu.add("%" + listText("CONF_ROTULOS"));
    if (!automatic) menu.add("%" + listText("CONF_GUARDAR"));
    rt::Value columns = rt::Value::array({"%" + listText("CONF_COLUMNAS")});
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
    startup::GVIDEO->AGREGAGRID(currentPosition(), widths, grid_.ROWCOUNT, grid_.TAM10X());
}

// Item 0 opens the menu, and the others carry out its entries. Nothing happens while the grid has
// no visible column.
void ListCore::GRIDCONFIGURACION(int nItem) {
    if (grid_.NCOLVISIBLES() == 0) return;
    const bool automatic = startup::listLook().SIGRABARAUTOMATICO;
    switch (nItem) {
        case 0:
            LANZAMENU(configurationMenu(), kFirstConfigurationItem);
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
            if (startup::GVIDEO && startup::GVIDEO->TRADEDITA(ownerWidget(), columns_))
                grid_.RELEECABECERAS();
            return;
        default:
            break;
    }
    if (nItem == 4 && !automatic) {
        storeLayout();
        return;
    }
    // Without automatic saving the save entry takes number 4, so item 6 is column 2; with it, item
    // 6 is column 3.
    const int def = nItem - 3 - (automatic ? 0 : 1);
    if (def < 1 || def > static_cast<int>(columns_.len())) return;
    const rt::Value visible = grid_.ACOLUMNASN();
    bool shown = false;
    for (size_t k = 1; k <= visible.len(); ++k)
        shown = shown || visible[k].asInt() == def;
    if (!shown) {
        grid_.NUEVACOLUMNA(def);
    } else if (visible.len() == 1) {
        showError(listText("CONF_ERROR"));
    } else {
        grid_.BORRACOLUMNA(def);
    }
}

// Holds one method name only: a second call before runTask replaces the first.
void ListCore::TAREA(std::string method) {
    task_ = std::move(method);
    postTask();
}

void ListCore::runTask() {
    if (!task_.empty()) runMethod(task_);
}

// Claims the busy flag for a process outside COMANDO; false means something else holds it. While
// it is held, COMANDO and CLOSE refuse.
bool ListCore::CREAPROCESO() {
    if (busy_) return false;
    busy_ = true;
    return true;
}

// False while busy, and the list stays open. If no choice or ending has set closing_ yet, this
// counts as leaving without a choice and clears the result.
bool ListCore::CLOSE() {
    if (busy_) return false;
    stopTimer();
    timerMs_ = 0;
    if (!closing_) {
        closing_ = true;
        GR_LIMPIA();
    }
    if (grid_.editorOpen()) grid_.STOPEDIT(true);
    return true;
}

void ListCore::closed() {
    // Stored before the pop, while this list's screen code is still the one pushed by SETUPVIDEO.
    if (startup::listLook().SIGRABARAUTOMATICO) storeLayout();
    if (startup::GVIDEO) startup::GVIDEO->POPSECUENCIA();
}

// Each semicolon starts a new indented line: \"a;b\" gives the heading with a and b on lines of
// their own.
std::string ListCore::searchTip(const std::string& text) {
    std::string tip = "Tipos de b\xFAsqueda :\r\n     ";
    for (char c : text) {
        if (c == ';')
            tip += "\r\n     ";
        else
            tip += c;
    }
    return tip;
}

void ListCore::showError(const std::string& text) {
    MUESTRAERROR(ownerWidget(), text);
}

}  // namespace windows
